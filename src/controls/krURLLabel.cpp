/*
 * Keeps the label's text colour in step with the mouse: the link colour at rest and after leaving,
 * the hover colour while over it, and plain blue while designing. Background and text colours live
 * in the palette's Window and WindowText roles, so FontColor reads back whatever was set last. A
 * click checks the address with OpensLink before handing it to Share::ShellOpen, and emits OnClick
 * whether or not anything opened.
 */
#include "krURLLabel.h"

#include "Share.h"

#include <QMouseEvent>
#include <QUrl>

const QString TkrURLLabel::DefaultCaption = QStringLiteral("Welcome to Tessaly");
// A new label needs some address; settings windows give every link its own.
const QString TkrURLLabel::DefaultURL = QStringLiteral("https://www.example.com/");

TkrURLLabel::TkrURLLabel(QWidget *parent)
    : QLabel(parent)
    , m_url(DefaultURL)
    , m_color(palette().color(QPalette::Base))
{
    // The underline is set before setCaption so that the automatic size is measured with the
    // underlined font.
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(m_creationCursor);
    setWordWrap(false);
    setFontColor(m_linkColor);
    applyBackground();
    setCaption(DefaultCaption);
}

void TkrURLLabel::setURL(const QString &url)
{
    if (url != m_url)
        m_url = url;
}

void TkrURLLabel::setFontHoverColor(const QColor &color)
{
    m_hoverColor = color;
}

void TkrURLLabel::setFontLinkColor(const QColor &color)
{
    m_linkColor = color;
    setFontColor(color);
}

void TkrURLLabel::setCaption(const QString &caption)
{
    setText(caption);
    fitSize();
}

void TkrURLLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    fitSize();
}

void TkrURLLabel::fitSize()
{
    // With AutoSize off, the label keeps whatever size it already has.
    if (m_autoSize)
        adjustSize();
}

void TkrURLLabel::setColor(const QColor &color)
{
    m_color = color;
    applyBackground();
}

void TkrURLLabel::setTransparent(bool on)
{
    m_transparent = on;
    applyBackground();
}

void TkrURLLabel::applyBackground()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_color);
    setPalette(pal);
    // The Window colour is always stored; Transparent only stops Qt from filling it.
    setAutoFillBackground(!m_transparent);
}

QColor TkrURLLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TkrURLLabel::setFontColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

bool TkrURLLabel::IsSwitchedOff(const QString &url)
{
    const QString trimmed = url.trimmed();
    // For example, " no " and a blank string switch the link off, while "No" does not, because the
    // comparison is case-sensitive.
    return trimmed.isEmpty() || trimmed == QLatin1String("no");
}

bool TkrURLLabel::OpensLink(const QString &url)
{
    if (IsSwitchedOff(url))
        return false;
    // StrictMode makes malformed input invalid rather than tolerated; any scheme outside the
    // three, or no scheme at all, returns false.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return parsed.isValid() && allowed.contains(parsed.scheme().toLower());
}

void TkrURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setFontColor(m_designing ? QColor(Qt::blue) : m_hoverColor);
}

void TkrURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setFontColor(m_linkColor);
}

void TkrURLLabel::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    QLabel::mousePressEvent(event);
}

void TkrURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect())) {
        // The address goes to the desktop as written; only the test for
        // "switched off" ignores surrounding blanks.
        if (OpensLink(m_url))
            Share::ShellOpen(nullptr, m_url);
        Q_EMIT OnClick();
    }
    QLabel::mouseReleaseEvent(event);
}
