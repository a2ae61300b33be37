#include "KrPanel.h"

#include "IniFile.h"
#include "Share.h"
#include "ShareWidgets.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QString kDefaultGreeting = QStringLiteral("Please input to bless the language!");

QString labelText(const QStringList &lines)
{
    // Lines are kept apart by CR LF in the stored text; a label breaks on LF.
    return lines.join(u'\n');
}
} // namespace

QString TKrPanel::DefaultText(const QString &configPath)
{
    ini::IniFile config;
    config.load(configPath);
    // Only an absent key gives the greeting; a key set to nothing means no text.
    return config.find(QStringLiteral("Control"), QStringLiteral("KrPanel")).value_or(kDefaultGreeting);
}

TKrPanel::TKrPanel(QWidget *parent)
    : QWidget(parent)
{
    resize(180, 100);
    m_color = palette().color(QPalette::Button);

    m_font = ShareFontUnit::FromQFont(QApplication::font(), Qt::black);
    m_text = QStringList{DefaultText(Share::GetAppPath() + QStringLiteral("config.ini"))};
    m_shownText = m_text;

    m_label = new QLabel(this);
    m_label->setAutoFillBackground(false);
    m_label->setAttribute(Qt::WA_TranslucentBackground);
    ShareFontUnit::ApplyFont(m_label, m_font);
    m_label->setText(labelText(m_text));
    m_label->installEventFilter(this);
    sendLabelHome();

    m_style = KrBToT;
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &TKrPanel::ScrollOnce);
    updateTimer();
}

void TKrPanel::updateTimer()
{
    m_timer.setInterval(m_interval);
    if (m_enabled)
        m_timer.start();
    else
        m_timer.stop();
}

// Automatic size: with word wrap the label keeps its width and takes the
// height of its wrapped text; without, it grows to its longest line.
void TKrPanel::fitLabel()
{
    if (m_label->wordWrap())
        m_label->resize(m_label->width(), m_label->heightForWidth(m_label->width()));
    else
        m_label->resize(m_label->sizeHint());
}

void TKrPanel::sendLabelHome()
{
    m_label->setWordWrap(true);
    m_label->resize(width() - TextMargin, m_label->height());
    m_label->move(TextMargin, TextMargin);
    fitLabel();
}

void TKrPanel::setKrStyle(TKrStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_label->setText(labelText(m_text));
    sendLabelHome();
    update();
}

void TKrPanel::setKrText(const QStringList &lines)
{
    m_text = lines;
    m_label->setText(labelText(m_text));
    // A changed text starts again from its home position; the same text
    // set again keeps scrolling where it is.
    if (m_text != m_shownText) {
        m_shownText = m_text;
        sendLabelHome();
    } else {
        fitLabel();
    }
    update();
}

void TKrPanel::setKrInterval(int ms)
{
    if (ms == m_interval || ms <= 0)
        return;
    m_interval = ms;
    updateTimer();
}

void TKrPanel::setKrFont(const ShareFontUnit::Font &font)
{
    m_font = font;
    ShareFontUnit::ApplyFont(m_label, m_font);
    m_label->move(TextMargin, TextMargin);
    fitLabel();
    update();
}

void TKrPanel::setKrTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TKrPanel::setKrEnabled(bool on)
{
    m_enabled = on;
    updateTimer();
}

void TKrPanel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TKrPanel::ScrollOnce()
{
    m_timer.stop();
    m_label->setWordWrap(true);
    switch (m_style) {
    case KrBToT:
        fitLabel();
        m_label->move(m_label->x(), m_label->y() - ScrollStep);
        if (m_label->y() < -m_label->height())
            m_label->move(m_label->x(), height());
        break;
    case KrTToB:
        fitLabel();
        m_label->move(m_label->x(), m_label->y() + ScrollStep);
        if (m_label->y() > height())
            m_label->move(m_label->x(), -m_label->height());
        break;
    case KrLToR:
        m_label->setWordWrap(false);
        fitLabel();
        m_label->move(m_label->x() + ScrollStep, m_label->y());
        if (m_label->x() > width())
            m_label->move(-m_label->width(), m_label->y());
        break;
    case KrRToL:
        m_label->setWordWrap(false);
        fitLabel();
        m_label->move(m_label->x() - ScrollStep, m_label->y());
        if (m_label->x() < -m_label->width())
            m_label->move(width(), m_label->y());
        break;
    }
    updateTimer();
}

void TKrPanel::paintEvent(QPaintEvent *)
{
    // Transparent: paint nothing, so the parent's own painting (which Qt
    // composes before its children) shows through; the text label draws on top.
    if (m_transparent)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_color);
}

void TKrPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_label->resize(width() - TextMargin, m_label->height());
    m_label->move(TextMargin, TextMargin);
    fitLabel();
    update();
}

void TKrPanel::mousePressEvent(QMouseEvent *event)
{
    m_click.press(event);
    QWidget::mousePressEvent(event);
}

void TKrPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_click.release(event, rect()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}

// A click on the moving text counts as a click on the panel.
bool TKrPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_click.press(static_cast<QMouseEvent *>(event));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (m_click.release(static_cast<QMouseEvent *>(event), m_label->rect()))
                Q_EMIT OnClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}
