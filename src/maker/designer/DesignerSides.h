// The two halves of the settings-window designer and what each asks of the
// other. The canvas (TFrmControl) shows the window being designed and owns
// its elements; the inspector (TFrmPictureText, the "Settings Window" page)
// owns the element list, the tool palette and the property pages, and keeps
// the project's description sections in step with the canvas.
//
// Elements are plain widgets on the canvas's content area, named by their
// element name (objectName() == "Picture_3", "AniText_20261215093000", ...),
// one widget class per kind:
//   SkinPic, Picture  TElementImage   (ControlElements.h)
//   StaticText        TRzLabel        (RzLabel.h)
//   AniText           TKrPanel        (KrPanel.h)
//   UrlText           QLabel          (a plain label; the saver shows a link label)
//   Bevel             TkrBevel        (krBevel.h)
//   Shape             TkrShape        (krShape.h)
//   Button            TElementButton  (ControlElements.h)
// The kind of an element is always read from its name
// (description::kindFromElementName).
#pragma once

#include "SettingsDescription.h"

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

class QWidget;

namespace maker::designer {

using description::ElementKind;

// The tool palette: what the next click on the canvas creates.
enum class Tool { Select, SkinPic, Picture, StaticText, AniText, UrlText, Bevel, Shape, Button };

inline Tool toolOf(ElementKind kind) { return static_cast<Tool>(static_cast<int>(kind) + 1); }
// The kind a creation tool makes; nothing for Select.
inline std::optional<ElementKind> kindOf(Tool tool)
{
    if (tool == Tool::Select)
        return std::nullopt;
    return static_cast<ElementKind>(static_cast<int>(tool) - 1);
}

// What the canvas asks of the inspector.
class InspectorSide
{
public:
    virtual ~InspectorSide() = default;

    // --- Tool palette ------------------------------------------------------------------
    virtual Tool activeTool() const = 0;
    // Presses a tool button (the canvas presses Select after every creation,
    // and Paste presses the copied kind's button).
    virtual void pressTool(Tool tool) = 0;

    // --- Element list ------------------------------------------------------------------
    // Inserts a row at the top (caption, list image 1..8, element name), unmarked.
    virtual void AddListRow(const QString &caption, int listImage, const QString &name) = 0;
    // "Y" in the mark column of every row of that name, cleared in all others.
    virtual void MarkListRow(const QString &name) = 0;
    // Removes the first row of that name.
    virtual void DeleteListRow(const QString &name) = 0;

    // --- Pages -------------------------------------------------------------------------
    // Shows the page of a kind ("SkinPic" ... "Button") filled from the current
    // element's section, or the window page for "Select".
    virtual void ShowPage(const QString &kindName) = 0;
    // Refresh-and-store: fills the element's page from the element, puts the
    // caption into the page's name field and writes the element's whole
    // section. The kind is taken from the element's name.
    virtual void StoreElement(QWidget *element, const QString &caption) = 0;
    // The display caption shown in a kind's name field ("Pic_EdtName", ...).
    virtual QString nameFieldText(ElementKind kind) const = 0;

    // --- Window ------------------------------------------------------------------------
    // The canvas window's client size changed (edge drag or load): the
    // window page's width and height fields follow.
    virtual void canvasResized(int clientWidth, int clientHeight) = 0;

    // --- Description ---------------------------------------------------------------------
    // Erases the element's section from the project's description (Delete).
    virtual void eraseElementSection(const QString &name) = 0;

    // --- Assets --------------------------------------------------------------------------
    // The built-in pictures new form pictures (128 x 95) and pictures
    // (105 x 105) show; only SkinPic and Picture have one.
    virtual QImage builtInPicture(ElementKind kind) const = 0;
};

// What the inspector and its property pages ask of the canvas.
class CanvasSide
{
public:
    virtual ~CanvasSide() = default;

    // --- Selection ---------------------------------------------------------------------
    // The element the handles are on and the pages show, or null.
    virtual QWidget *currentElement() const = 0;
    virtual void SelectElement(QWidget *element) = 0;
    virtual void ClearSelection() = 0;
    // The inspector's list click: list image 0 is the window row.
    virtual void SelectByName(const QString &name, int listImage) = 0;
    virtual QWidget *elementByName(const QString &name) const = 0;
    // The Delete command (menu, Delete key, the inspector's delete button).
    virtual void DeleteCurrent() = 0;
    // Raises the element above all others on the content area.
    virtual void bringToFront(QWidget *element) = 0;

    // --- The window being designed -----------------------------------------------------
    // Shows or hides the title bar and the three borders (no message here).
    virtual void ShowFrame(bool visible) = 0;
    virtual bool frameShown() const = 0;
    // The canvas window's client size (frame included when shown).
    virtual QSize clientSize() const = 0;
    virtual void setClientSize(const QSize &size) = 0;
    virtual QString title() const = 0;
    virtual void setTitle(const QString &title) = 0;
    virtual description::TColor contentColor() const = 0;
    // Also clears a picture the content area shows.
    virtual void setContentColor(description::TColor color) = 0;
    // The icon at the left of the title bar; an empty or unreadable path shows none.
    virtual void setTitleIcon(const QString &path) = 0;
    // The font new text elements take (MS Sans Serif 8 point's stand-in).
    virtual QFont canvasFont() const = 0;
    // The content area, parent of every element.
    virtual QWidget *contentArea() const = 0;

    // --- Loading -----------------------------------------------------------------------
    // LoadSkinPic ... LoadButton: creates the element from stored values on
    // the content area, takes its number's slot and adds its list row
    // (AddListRow); selects nothing and writes nothing.
    virtual void LoadElement(const description::Element &element) = 0;
    // Removes every element and frees every slot (a project closes or reloads).
    virtual void clearElements() = 0;
};

} // namespace maker::designer
