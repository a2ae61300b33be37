// The property pages of the settings-window designer: one page per element
// kind, each kept in step with the current element on the canvas and with
// the element's section of the description. Per kind there are three
// routines: the reader (section -> fields, when the page is shown), the
// writer (fields -> the whole section) and the refresh-and-store (element ->
// fields, then the writer) that the canvas runs after creating, dragging or
// nudging an element. A field the author changes is applied to the element
// at once and its one key written.
#pragma once

#include "DesignerSides.h"
#include "PropertyPage.h"

#include <QObject>

class QStackedWidget;

namespace ini {
class IniFile;
}

namespace maker::designer {

// What the pages ask of the inspector that holds them.
class PagesOwner
{
public:
    virtual ~PagesOwner() = default;
    virtual CanvasSide *canvas() const = 0;
    // The description being edited; every write goes here.
    virtual ini::IniFile &workingDescription() = 0;
    // Something was written into the working description.
    virtual void descriptionChanged() = 0;
    // The inspector's ShowFrame (with its note when the frame goes).
    virtual void ShowFrame(bool visible) = 0;
    // The window page's form style shows "None" (nothing else happens).
    virtual void showFrameStyleNone() = 0;
    // The current element's row goes down to just above the window row.
    virtual void sendCurrentToBack() = 0;
};

// The fields of a kind's page, in the order they are shown.
const QList<FieldSpec> &pageFields(ElementKind kind);

class TPropertyPages : public QObject
{
    Q_OBJECT
public:
    // Adds the eight pages to the page book (after whatever it holds).
    TPropertyPages(PagesOwner &owner, QStackedWidget *noteBook);

    TPropertyPage *page(ElementKind kind) const { return m_pages[static_cast<int>(kind)]; }

    // ReadSkinPicProps ... ReadButtonProps: fills the page from the section;
    // a missing section leaves the page as it is.
    void ReadProps(ElementKind kind, const QString &section);
    // WriteSkinPicProps ... WriteButtonProps: every key of the kind.
    void WriteProps(ElementKind kind, const QString &section);
    // StoreSkinPic ... StoreButton: the kind is the element name's.
    void Store(QWidget *element, const QString &caption);
    QString nameFieldText(ElementKind kind) const;

    // The buttons of the pages.
    void LoadFormPicture();
    void LoadPicture();
    void InputText();
    void ChooseFont(ElementKind kind, const QString &key);

    // Where an animated text keeps its text: program folder + "Stuff/Res/".
    static QString textFolder();
    // Saves the lines as the element's text file (CR LF ended); false, and
    // the author told, when the name is no plain element name or the file
    // cannot be written.
    static bool SaveElementText(const QString &elementName, const QStringList &lines);

private:
    // The current element when it is of that kind, else null.
    QWidget *current(ElementKind kind) const;
    void fieldChanged(ElementKind kind, const QString &key);
    void buttonClicked(ElementKind kind, const QString &key);
    void enterPressed(ElementKind kind);
    void writeKey(const QString &section, const QString &key, const QString &value);
    void refresh(ElementKind kind, QWidget *element);

    PagesOwner &m_owner;
    TPropertyPage *m_pages[description::KindCount] = {};
};

} // namespace maker::designer
