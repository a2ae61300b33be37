// A canvas for the inspector's tests: the CanvasSide of the designer over
// real element widgets on a plain content area, creating elements the way
// the designer's canvas does, and recording what the inspector asks of it.
#pragma once

#include "BuildSettings.h"
#include "ControlElements.h"
#include "DesignerSides.h"
#include "KrPanel.h"
#include "RzLabel.h"
#include "ShareWidgets.h"
#include "krBevel.h"
#include "krShape.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <memory>

// Implements the designer's CanvasSide over a window widget that owns one content widget. Every
// element is a direct child of that content area and is found by its object name. Deleting the
// window through m_window deletes the content area and all elements with it. The inspector passed
// in must outlive the canvas.
class FakeCanvas : public maker::designer::CanvasSide
{
public:
    using ElementKind = description::ElementKind;

    explicit FakeCanvas(maker::designer::InspectorSide &inspector)
        : m_inspector(inspector)
        , m_window(std::make_unique<QWidget>())
    {
        m_content = new QWidget(m_window.get());
        // With the frame shown, which is the default, layout() places the content area at (4, 30)
        // with size 308 x 204 inside this 316 x 238 window.
        m_window->resize(316, 238);
        layout();
    }

    // --- Making elements as the canvas click does -------------------------------------------
    QWidget *create(ElementKind kind, const QString &name, const QString &caption, QPoint at = QPoint(100, 102))
    {
        // The widget starts as a child of the content area, so it is added at the top of
        // stacking().
        QWidget *w = makeWidget(kind, caption);
        w->setObjectName(name);
        w->move(at);
        w->show();
        w->raise();
        // Selecting comes before the inspector calls, so the inspector sees the new element as
        // currentElement() and selections counts it.
        SelectElement(w);
        // StoreElement runs after move(), so the geometry it sees includes the position `at`. The
        // four inspector calls always follow the order StoreElement, AddListRow, MarkListRow,
        // ShowPage.
        m_inspector.StoreElement(w, caption);
        m_inspector.AddListRow(caption, description::kindInfo(kind).listImage, name);
        m_inspector.MarkListRow(name);
        m_inspector.ShowPage(description::kindInfo(kind).kindName);
        return w;
    }

    // The content area's children from the bottom up.
    QStringList stacking() const
    {
        QStringList names;
        // Qt keeps a parent's child list in stacking order and moves a child to the end on
        // raise(), so after bringToFront the raised name comes last. Children without an object
        // name are left out.
        for (QObject *child : m_content->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->objectName().isEmpty())
                names << w->objectName();
        return names;
    }

    // Names passed to bringToFront, in call order.
    QStringList raised;
    // Names passed to LoadElement, in call order.
    QStringList loaded;
    // Counts every SelectElement call, including the one made by create().
    int selections = 0;

    // --- CanvasSide -------------------------------------------------------------------------
    QWidget *currentElement() const override { return m_current; }
    void SelectElement(QWidget *element) override
    {
        m_current = element;
        ++selections;
    }
    void ClearSelection() override { m_current = nullptr; }
    void SelectByName(const QString &name, int listImage) override
    {
        // A list image of 0 clears the selection. Any other value maps to kind listImage - 1; for
        // example, 3 gives ElementKind(2). An unknown name also leaves nothing selected, so the
        // "Select" page is shown.
        m_current = listImage == 0 ? nullptr : elementByName(name);
        if (m_current)
            m_inspector.ShowPage(description::kindInfo(description::ElementKind(listImage - 1)).kindName);
        else
            m_inspector.ShowPage(QStringLiteral("Select"));
    }
    QWidget *elementByName(const QString &name) const override
    {
        // Only direct children match, so widgets nested inside an element are never returned.
        return m_content->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    }
    void DeleteCurrent() override
    {
        if (!m_current)
            return;
        // The name is copied before the widget is deleted, and the inspector is told while the
        // element still exists.
        const QString name = m_current->objectName();
        m_inspector.eraseElementSection(name);
        m_inspector.DeleteListRow(name);
        delete m_current;
        m_current = nullptr;
    }
    void bringToFront(QWidget *element) override
    {
        element->raise();
        raised << element->objectName();
    }
    void ShowFrame(bool visible) override
    {
        m_frame = visible;
        layout();
    }
    bool frameShown() const override { return m_frame; }
    // This is the whole window size, frame included, not the size of the content area.
    QSize clientSize() const override { return m_window->size(); }
    void setClientSize(const QSize &size) override
    {
        m_window->resize(size);
        layout();
    }
    QString title() const override { return m_title; }
    void setTitle(const QString &title) override { m_title = title; }
    description::TColor contentColor() const override { return m_color; }
    void setContentColor(description::TColor color) override { m_color = color; }
    void setTitleIcon(const QString &path) override { iconPath = path; }
    QFont canvasFont() const override { return ShareFontUnit::ToQFont(ShareFontUnit::Font{}); }
    QWidget *contentArea() const override { return m_content; }
    void LoadElement(const description::Element &element) override
    {
        // Unlike create(), loading neither selects, raises nor stores the element. Its geometry
        // comes from the description's bounds, and it is added to the list without marking the
        // row.
        QWidget *w = makeWidget(element.kind(), element.itemCaption);
        w->setObjectName(element.name);
        const description::Bounds b = element.bounds();
        w->setGeometry(b.left, b.top, b.width, b.height);
        w->show();
        loaded << element.name;
        m_inspector.AddListRow(element.itemCaption, description::kindInfo(element.kind()).listImage, element.name);
    }
    void clearElements() override
    {
        // The selection is cleared first so m_current never points at a deleted widget. The
        // inspector is not told about the removed elements.
        m_current = nullptr;
        qDeleteAll(m_content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }

    QString iconPath;

private:
    void layout()
    {
        const QRect all = m_window->rect();
        // A shown frame takes 4 pixels on the left, right and bottom and 30 pixels on top.
        m_content->setGeometry(m_frame ? all.adjusted(4, 30, -4, -4) : all);
    }

    QWidget *makeWidget(ElementKind kind, const QString &caption)
    {
        using namespace ShareFontUnit;
        const Font font;
        switch (kind) {
        case ElementKind::SkinPic:
        case ElementKind::Picture: {
            auto *image = new TElementImage(m_content);
            // Auto-size is on while the picture is set, so the widget takes the picture's size. It
            // is then turned off with stretching on, so later resizing scales the picture. Only
            // Picture is transparent; SkinPic is not.
            image->setAutoSize(true);
            image->setPicture(m_inspector.builtInPicture(kind));
            image->setAutoSize(false);
            image->setStretch(true);
            image->setTransparent(kind == ElementKind::Picture);
            return image;
        }
        case ElementKind::StaticText: {
            auto *label = new TRzLabel(m_content);
            label->setTextStyle(TRzLabel::tsRaised);
            label->setHighlightColor(ToQColor(clBtnHighlight));
            label->setFont(ToQFont(font));
            label->setTextColor(ToQColor(font.color));
            label->setCaption(caption);
            return label;
        }
        case ElementKind::AniText: {
            auto *panel = new TKrPanel(m_content);
            // AniText ignores the caption and starts at 180 x 100.
            panel->resize(180, 100);
            panel->setColor(ToQColor(clBtnFace));
            panel->setKrFont(font);
            panel->setKrTransparent(true);
            return panel;
        }
        case ElementKind::UrlText: {
            // UrlText ignores the caption and shows the build's address. adjustSize() then fits
            // the label to that text in the underlined blue font.
            auto *label = new QLabel(build::MakerWebAddress, m_content);
            Font blue = font;
            blue.color = clBlue;
            blue.style |= fsUnderline;
            ApplyFont(label, blue);
            label->adjustSize();
            return label;
        }
        case ElementKind::Bevel: {
            auto *bevel = new TkrBevel(m_content);
            bevel->resize(50, 50);
            return bevel;
        }
        case ElementKind::Shape: {
            auto *shape = new TkrShape(m_content);
            shape->resize(65, 65);
            return shape;
        }
        case ElementKind::Button: {
            auto *button = new TElementButton(m_content);
            button->resize(75, 25);
            button->setText(caption);
            button->setColor(ToQColor(clBtnFace));
            ApplyFont(button, font);
            return button;
        }
        }
        // Any kind not handled above gets a plain widget, so create() and LoadElement always
        // receive a parent-owned widget.
        return new QWidget(m_content);
    }

    maker::designer::InspectorSide &m_inspector;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_content = nullptr;
    QWidget *m_current = nullptr;
    bool m_frame = true;
    QString m_title = QStringLiteral("ScreenSaver");
    description::TColor m_color = ShareFontUnit::clActiveBorder;
};
