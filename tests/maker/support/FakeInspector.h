// An inspector for the designer canvas's tests: it keeps the tool the canvas
// asks for and records, in order, every call the canvas makes.
#pragma once

#include "DesignerSides.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QWidget>

// Implements InspectorSide as a recorder: each call that changes something appends one formatted
// line to `calls`, in call order, so tests can compare the exact sequence. Queries such as
// activeTool, nameFieldText and builtInPicture add nothing to `calls`.
class FakeInspector : public maker::designer::InspectorSide
{
public:
    struct Store
    {
        QString name;
        // A snapshot, so later moves or resizes of the element do not change it.
        QRect geometry; // of the element when it was stored
        QString caption;
    };

    maker::designer::Tool tool = maker::designer::Tool::Select;
    QStringList calls;
    QList<Store> stores;
    // Kinds with no entry give an empty string through value().
    QMap<description::ElementKind, QString> nameFields;
    // Stays an invalid, default-constructed QSize until canvasResized is called.
    QSize canvasSize;

    maker::designer::Tool activeTool() const override { return tool; }
    void pressTool(maker::designer::Tool t) override
    {
        tool = t;
        // The tool is logged as its integer value.
        calls << QStringLiteral("pressTool %1").arg(int(t));
    }
    void AddListRow(const QString &caption, int listImage, const QString &name) override
    {
        calls << QStringLiteral("AddListRow %1 %2 %3").arg(caption).arg(listImage).arg(name);
    }
    void MarkListRow(const QString &name) override { calls << QStringLiteral("MarkListRow ") + name; }
    void DeleteListRow(const QString &name) override { calls << QStringLiteral("DeleteListRow ") + name; }
    void ShowPage(const QString &kindName) override { calls << QStringLiteral("ShowPage ") + kindName; }
    void StoreElement(QWidget *element, const QString &caption) override
    {
        stores.append({element->objectName(), element->geometry(), caption});
        calls << QStringLiteral("StoreElement %1 %2").arg(element->objectName(), caption);
    }
    QString nameFieldText(description::ElementKind kind) const override { return nameFields.value(kind); }
    void canvasResized(int w, int h) override { canvasSize = QSize(w, h); }
    void eraseElementSection(const QString &name) override { calls << QStringLiteral("eraseElementSection ") + name; }
    QImage builtInPicture(description::ElementKind kind) const override
    {
        // Each kind gets a picture of a different size and colour, so a test can tell which one an
        // element received. SkinPic is 128 x 95 and every other kind is 105 x 105.
        QImage picture(kind == description::ElementKind::SkinPic ? QSize(128, 95) : QSize(105, 105),
                       QImage::Format_RGB32);
        picture.fill(kind == description::ElementKind::SkinPic ? QColor(40, 120, 40) : QColor(200, 60, 60));
        return picture;
    }
};
