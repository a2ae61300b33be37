// TFrmPictureText: the "Settings Window" page, the settings-window
// designer's inspector. It holds the element list with its delete, back and
// front buttons, the window page and the property pages of the element
// kinds, the tool palette, and the grey area (ScrollBoxBlk) the canvas
// (TFrmControl) lies in. It reaches the canvas only through CanvasSide.
//
// The description (the index "PictureText", the window "PnlMain" and one
// section per element) is kept in a working document of the page's own:
// LoadFromProject fills it and loads the canvas from it (LoadDescription),
// every change of an element is written into it at once, and WriteToProject
// hands the element sections to the project document, erases those of
// elements deleted meanwhile and writes the index and the window
// (SaveDescription). Edits the author declines to save go with the rest.
#pragma once

#include "DesignerSides.h"
#include "IniFile.h"
#include "ProjectPage.h"
#include "PropertyPages.h"

#include <QSet>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace maker {

class TColorPicker;

class TFrmPictureText : public TProjectPage, public designer::InspectorSide, private designer::PagesOwner
{
    Q_OBJECT
public:
    // Rows of the element list: caption, mark ("Y"), element name (hidden).
    enum Column { ColCaption = 0, ColMark = 1, ColName = 2 };
    static constexpr int ListHeight = 120;
    static constexpr int ListMinimum = 50;
    static constexpr int LeftColumnWidth = 234;
    static inline const QString WindowRowCaption = QStringLiteral("Background");
    static inline const QString WindowRowName = QStringLiteral("PnlMain");
    static inline const QString FrameNote = QStringLiteral(
        "Please create a close button on the form, Click the button to close setting window in running!");

    explicit TFrmPictureText(QWidget *parent = nullptr);

    // The canvas this inspector edits (null: the page edits the window
    // page alone).
    void setCanvas(designer::CanvasSide *canvas);
    designer::CanvasSide *canvas() const override { return m_canvas; }

    void WriteToProject(project::ProjectDocument &doc) override;
    void LoadFromProject(const project::ProjectDocument &doc) override;
    using TProjectPage::LoadFromProject;

    // The whole window from the project file at path (reads the file and
    // loads from it, as LoadFromProject).
    virtual void LoadDescription(const QString &path);
    // Rebuilds the window page, the canvas and the list from a description;
    // one without "PnlMain" changes nothing.
    void LoadDescription(const ini::IniFile &doc);
    // Writes the index (erased first) from the list and "PnlMain" from the
    // window page.
    void SaveDescription(ini::IniFile &doc) const;

    // Shows or hides the canvas's frame; hiding it tells the author to put
    // a close button on the window.
    void ShowFrame(bool visible) override;

    // --- InspectorSide --------------------------------------------------------------------
    designer::Tool activeTool() const override;
    void pressTool(designer::Tool tool) override;
    void AddListRow(const QString &caption, int listImage, const QString &name) override;
    void MarkListRow(const QString &name) override;
    void DeleteListRow(const QString &name) override;
    void ShowPage(const QString &kindName) override;
    void StoreElement(QWidget *element, const QString &caption) override;
    QString nameFieldText(designer::ElementKind kind) const override;
    void canvasResized(int clientWidth, int clientHeight) override;
    void eraseElementSection(const QString &name) override;
    QImage builtInPicture(designer::ElementKind kind) const override;

    // --- Handlers ------------------------------------------------------------------------
    void ListViewTitleSelect();
    void BtnDeleteClick();
    void BtnUpClick();
    void BtnDownClick();
    void SplitterMoved();
    void BtnIcoClick();

    // The working description (what the next save hands to the project).
    const ini::IniFile &WorkingDescription() const { return m_work; }
    designer::TPropertyPages *Pages() const { return m_pages; }

    // --- Controls ------------------------------------------------------------------------
    QWidget *ScrollBoxBlk = nullptr;
    QScrollArea *ScrollBoxArea = nullptr;
    QLabel *LblObject = nullptr;
    QLabel *PnlControlTitle = nullptr;
    QTreeWidget *ListViewTitle = nullptr;
    QToolButton *BtnDelete = nullptr;
    QToolButton *BtnDown = nullptr;
    QToolButton *BtnUp = nullptr;
    QSplitter *Splitter1 = nullptr;
    QLabel *LblProperties = nullptr;
    QStackedWidget *NoteBook = nullptr;
    QWidget *NoteMain = nullptr;
    QButtonGroup *ToolGroup = nullptr;
    QSpinBox *NoteMain_EdtWidth = nullptr;
    QSpinBox *NoteMain_EdtHeight = nullptr;
    TColorPicker *NoteMain_ColorBox = nullptr;
    QComboBox *NoteMain_ComStyle = nullptr;
    QLineEdit *NoteMain_EdtName = nullptr;
    QComboBox *NoteMain_ComStart = nullptr;
    QComboBox *NoteMain_ComRadcom = nullptr;
    QComboBox *NoteMain_ComAni = nullptr;
    QLineEdit *EdtIco = nullptr;
    QToolButton *BtnIco = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // --- PagesOwner ----------------------------------------------------------------------
    ini::IniFile &workingDescription() override { return m_work; }
    void descriptionChanged() override;
    void showFrameStyleNone() override;
    void sendCurrentToBack() override;

    QWidget *buildListArea();
    QWidget *buildPropertyArea();
    QWidget *buildWindowPage();
    QWidget *buildPalette();
    QWidget *buildDrawingArea();
    void connectWindowPage();
    void fillWindowPage(const description::WindowDescription &window);
    void applyWindow(const description::WindowDescription &window);
    description::WindowDescription windowFromPage() const;
    // The first row marked "Y", or -1.
    int markedRow() const;
    int windowRow() const;
    QString rowName(int row) const;
    int rowImage(int row) const;
    void swapRows(int upper, int lower);
    void selectRow(int row);
    void removeElementRows();
    // The grey area grows with the canvas, so a large one scrolls.
    void fitDrawingArea();

    designer::CanvasSide *m_canvas = nullptr;
    designer::TPropertyPages *m_pages = nullptr;
    ini::IniFile m_work;
    QSet<QString> m_erased;
};

} // namespace maker
