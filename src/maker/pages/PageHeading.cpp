/*
 * Builds the common frame of the wizard pages: a fixed-height heading strip with a gradient, the
 * page's picture and its raised title, then a body column with side margins below it.
 * buildPlainPage puts the heading at item 0 of the page's vertical layout and the body layout at
 * item 1, and pageBody finds the body again by that position, so anything inserted ahead of the
 * body changes what pageBody returns. Other helpers give widgets a solid background, make the
 * television screen panel and make a framed note.
 */
#include "PageHeading.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "Artwork.h"
#include "ShareFontUnit.h"

namespace maker {

namespace {
// The same side margin on every page, so controls line up from page to page.
constexpr int PageSideMargin = 18;
} // namespace

TPageHeading::TPageHeading(const QPixmap &picture, const QString &text, QWidget *parent)
    : QWidget(parent), m_picture(picture), m_text(text)
{
    // 58 pixels whatever the layout offers; the picture and the text are centred vertically in
    // this height.
    setFixedHeight(58);
}

void TPageHeading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0xf4, 0xf2, 0xfc));
    g.setColorAt(1, QColor(0xe3, 0xe6, 0xf0));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xc8, 0xc4, 0xe0));
    // The bottom line sits at height() - 1, the last row still inside the widget.
    p.drawLine(0, height() - 1, width(), height() - 1);
    // The picture sits 8 pixels from the left, centred vertically: a 40-pixel picture lands at y =
    // (58 - 40) / 2 = 9.
    p.drawPixmap(8, (height() - m_picture.height()) / 2, m_picture);

    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(19);
    font.setBold(true);
    p.setFont(font);
    // The text starts 12 pixels right of the picture, so with a 40-pixel picture x = 60; the
    // rectangle runs past the right edge, so long text is cut off by the widget rather than
    // wrapped.
    const QRect textRect(8 + m_picture.width() + 12, 0, width(), height());
    p.setPen(Qt::white);
    // Three passes give the raised look: white one pixel up-left, a shade one pixel down-right,
    // then the main colour on top, leaving only the edges of the first two visible.
    p.drawText(textRect.translated(-1, -1), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    p.setPen(QColor(0x8a, 0x84, 0xb0));
    p.drawText(textRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    p.setPen(QColor(0x3a, 0x2f, 0x8f));
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

QVBoxLayout *addPageBody(QVBoxLayout *root)
{
    auto *body = new QVBoxLayout;
    body->setContentsMargins(PageSideMargin, 0, PageSideMargin, 0);
    // Copies the root's spacing so the gaps between body items match the gap under the heading.
    body->setSpacing(root->spacing());
    // Stretch factor 1: the body takes all the height left under the heading.
    root->addLayout(body, 1);
    return body;
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

QWidget *makeTelevisionScreen(QLabel *set)
{
    auto *screen = new QWidget(set);
    screen->setObjectName(QStringLiteral("PnlTV"));
    screen->setGeometry(artwork::televisionScreen());
    fillBackground(screen, ShareFontUnit::ToQColor(0x00A56E3B));
    return screen;
}

TPageHeading *buildPlainPage(QWidget *pageWidget, int page, const QString &heading)
{
    fillBackground(pageWidget, artwork::palette::Page);
    auto *layout = new QVBoxLayout(pageWidget);
    // No side margins on the root, so the heading runs edge to edge; the body adds its own.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(10);
    auto *title = new TPageHeading(artwork::pageHeading(page), heading, pageWidget);
    layout->addWidget(title);
    // The closing stretch keeps the controls at the top; pages insert their widgets before it, at
    // count() - 1.
    addPageBody(layout)->addStretch(1);
    return title;
}

QWidget *makePageNote(const QString &text, QWidget *parent)
{
    auto *note = new QLabel(text, parent);
    note->setObjectName(QStringLiteral("LblPageNote"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    note->setMargin(14);
    note->setStyleSheet(QStringLiteral("QLabel#LblPageNote{color:#45487a;background:#eceef4;"
                                       "border:1px solid #c8c4e0;border-radius:6px;}"));
    return note;
}

QVBoxLayout *pageBody(QWidget *pageWidget)
{
    QLayout *root = pageWidget->layout();
    // Depends on buildPlainPage's order. Null for a widget with no layout, with fewer than two
    // items, or whose second item is not a vertical layout.
    QLayoutItem *item = root && root->count() > 1 ? root->itemAt(1) : nullptr;
    return item ? qobject_cast<QVBoxLayout *>(item->layout()) : nullptr;
}

} // namespace maker
