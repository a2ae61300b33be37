// The heading strip at the top of every wizard page: the page's picture and
// its name in bold 19-pixel Verdana, drawn raised (a light edge above and a
// dark one below the letters).
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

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

// Gives a page the common frame: the page colour, a vertical layout and the
// heading for page number `page`. Returns the heading.
TPageHeading *buildPlainPage(QWidget *pageWidget, int page, const QString &heading);

} // namespace maker
