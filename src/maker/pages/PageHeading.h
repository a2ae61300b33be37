// The heading strip at the top of every wizard page: the page's picture and
// its name in bold 19-pixel Verdana, drawn raised (a light edge above and a
// dark one below the letters).
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace maker {

class TPageHeading : public QWidget
{
    Q_OBJECT
public:
    TPageHeading(const QPixmap &picture, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QString m_text;
};

// The inner column of a page under its heading: the heading runs from edge
// to edge, the page's controls keep a margin from the sides.
QVBoxLayout *addPageBody(QVBoxLayout *root);

// Gives a page the common frame: the page colour, a vertical layout, the
// heading for page number `page` and a body (pageBody) that ends in a stretch.
// Returns the heading.
TPageHeading *buildPlainPage(QWidget *pageWidget, int page, const QString &heading);
// The body of a page framed by buildPlainPage.
QVBoxLayout *pageBody(QWidget *pageWidget);

// Fills widget's background with colour.
void fillBackground(QWidget *widget, const QColor &colour);

// The screen of the television picture `set` on the media and preview
// pages: the panel, in the set's colour, that small previews are drawn into.
QWidget *makeTelevisionScreen(QLabel *set);

// A short, quiet line of text for a page whose settings this version does
// not offer, so the page reads as intended rather than as broken.
QWidget *makePageNote(const QString &text, QWidget *parent);

} // namespace maker
