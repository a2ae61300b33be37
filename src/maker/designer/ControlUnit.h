// TFrmControl: the designer's canvas. It looks like the settings window it
// designs (title bar with icon, shadowed title and close glyph, thin borders,
// the content area) and is laid as a child over the inspector's grey area:
// dragging the title bar moves it there, dragging a border resizes it.
//
// The author places elements on the content area by clicking with a tool of
// the inspector's palette; the canvas creates, selects, moves (through the
// selection handles), deletes and pastes them, keeps the per-kind numbering
// and hands every change to the inspector, which writes the project.
#pragma once

#include "DesignerSides.h"
#include "ElementSlots.h"
#include "SettingsFrameArt.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class TKrPanel;
class TKrFullPicture;
class TkrImgBtn;

namespace maker {

namespace designer {
class TkrControlSize;
}

class TFrmControl : public QWidget, public designer::CanvasSide
{
    Q_OBJECT
public:
    // The client area of a new canvas.
    static constexpr int DesignWidth = 316;
    static constexpr int DesignHeight = 238;
    // The frame is the saver's own, so the content area of a window of a
    // given size is the same in both.
    static constexpr int TitleHeight = SettingsFrameArt::TitleHeight;
    static constexpr int BorderWidth = SettingsFrameArt::BorderWidth;
    // A click with the frame shown puts a new element's corner here, in
    // window coordinates, less this offset; without the frame the click
    // point in the content area is the corner.
    static constexpr QPoint ClickOffset{5, 28};
    static inline const QString DefaultTitle = QStringLiteral("ScreenSaver");
    static inline const QString DefaultClickMessage = QStringLiteral("This is a my Screen Saver!");
    static inline const QString DefaultClickTitle = QStringLiteral("Screen Saver");
    static inline const QString FullKindWarning =
        QStringLiteral("Execuse me, not good establish again this to control the piece, please choose the other "
                       "to control the piece.");

    explicit TFrmControl(QWidget *parent = nullptr);
    ~TFrmControl() override;

    // The inspector learns the canvas's size at once.
    void setInspector(designer::InspectorSide *inspector);
    designer::InspectorSide *inspector() const { return m_inspector; }

    // The part of the window that holds the elements.
    QRect contentRect() const;

    // --- Parts ---------------------------------------------------------------------------
    TKrFullPicture *PnlTop = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label35 = nullptr; // the title's shadow
    QLabel *Label36 = nullptr; // the title
    TkrImgBtn *Ttl_BtnExit = nullptr;
    TKrFullPicture *KrPicLeft = nullptr;
    TKrFullPicture *KrPicRight = nullptr;
    TKrFullPicture *PnlBottom = nullptr;
    TKrFullPicture *PnlMain = nullptr;
    designer::TkrControlSize *krControlSize = nullptr;
    QMenu *ControlMenu = nullptr;
    QAction *Copy1 = nullptr;
    QAction *Paste1 = nullptr;
    QAction *MenuDelete = nullptr;

    // --- Operations ------------------------------------------------------------------------
    struct FreeSlot
    {
        designer::Tool tool = designer::Tool::Select;
        QString kindName;  // "Select", "SkinPic", ... "Button"
        int listImage = 0; // 0 for Select
        int number = 0;    // the lowest free number (1 for the form picture)
        bool allowed = true;
    };
    // The active tool and whether (and under which number) it may create.
    FreeSlot CheckFreeSlot() const;
    // A click on the content area at a point in window coordinates: creates
    // an element with the active tool or clears the selection.
    void CanvasClick(QPoint windowPoint);
    // A click on an element: the canvas click first, then the element is selected.
    void ElementClick(QWidget *element, QPoint windowPoint);
    // Gives the element's number back and removes its list row.
    void ReleaseSlot(QWidget *element);
    void Copy();
    // Creates an element of the copied kind, with its creation defaults, at
    // a point in window coordinates.
    void Paste(QPoint windowPoint);
    std::optional<description::ElementKind> copiedKind() const { return m_copiedKind; }
    const designer::ElementSlots &elementSlots() const { return m_slots; }
    // Every element on the content area, bottom-most first.
    QList<QWidget *> elements() const;

    // --- CanvasSide ------------------------------------------------------------------------
    QWidget *currentElement() const override { return m_current; }
    void SelectElement(QWidget *element) override;
    void ClearSelection() override;
    void SelectByName(const QString &name, int listImage) override;
    QWidget *elementByName(const QString &name) const override;
    void DeleteCurrent() override;
    void bringToFront(QWidget *element) override;
    void ShowFrame(bool visible) override;
    bool frameShown() const override { return m_frameShown; }
    QSize clientSize() const override { return size(); }
    void setClientSize(const QSize &size) override;
    QString title() const override;
    void setTitle(const QString &title) override;
    description::TColor contentColor() const override { return m_contentColor; }
    void setContentColor(description::TColor color) override;
    void setTitleIcon(const QString &path) override;
    QFont canvasFont() const override { return font(); }
    QWidget *contentArea() const override;
    void LoadElement(const description::Element &element) override;
    void clearElements() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    using Loader = QWidget *(TFrmControl::*)(const description::Element &);
    using Creator = QWidget *(TFrmControl::*)(const QString &caption);

    void createFrame();
    void createMenu();
    void layoutFrame();
    bool frameEvent(QWidget *part, QEvent *event);
    bool contentEvent(QMouseEvent *event);
    bool elementEvent(QWidget *element, QEvent *event);
    void handlesMouseDown();
    void handlesMouseUp();
    void handlesKeyDown(int key);
    void storeCurrent();
    QPoint newElementCorner(QPoint windowPoint) const;
    QWidget *createElement(description::ElementKind kind, int number, QPoint corner);
    void adoptElement(QWidget *element, const QString &name);
    void restack();
    QString uniqueAniTextName() const;
    void saveAniText(TKrPanel *panel);
    // The canvas font as a font text value, the base of new elements' fonts.
    ShareFontUnit::Font canvasFontText() const;
    QImage builtInPicture(description::ElementKind kind) const;

    QWidget *createSkinPic(const QString &caption);
    QWidget *createPicture(const QString &caption);
    QWidget *createStaticText(const QString &caption);
    QWidget *createAniText(const QString &caption);
    QWidget *createUrlText(const QString &caption);
    QWidget *createBevel(const QString &caption);
    QWidget *createShape(const QString &caption);
    QWidget *createButton(const QString &caption);

    QWidget *LoadSkinPic(const description::Element &element);
    QWidget *LoadPicture(const description::Element &element);
    QWidget *LoadStaticText(const description::Element &element);
    QWidget *LoadAniText(const description::Element &element);
    QWidget *LoadUrlText(const description::Element &element);
    QWidget *LoadBevel(const description::Element &element);
    QWidget *LoadShape(const description::Element &element);
    QWidget *LoadButton(const description::Element &element);

    static const std::array<Creator, description::KindCount> Creators;
    static const std::array<Loader, description::KindCount> Loaders;

    designer::InspectorSide *m_inspector = nullptr;
    designer::ElementSlots m_slots;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_fillingElement; // the form picture that fills the content area
    std::optional<description::ElementKind> m_copiedKind;
    description::TColor m_contentColor;
    bool m_frameShown = true;
    QPoint m_menuPoint;      // where the menu was asked for (window coordinates)
    bool m_menuOpen = false; // the menu is up, or its command is running
    bool m_contentPressed = false;
    QPoint m_dragOffset;     // title drag: the press point in the window
    QRect m_resizeStart;     // border drag: the geometry when it began
    QPoint m_resizePress;    // border drag: the press point (parent coordinates)
    QPointer<QWidget> m_pressedElement; // an element pressed but not yet released
};

} // namespace maker
