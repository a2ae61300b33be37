// TPropertyPage: one page of the property inspector, built from a table of
// fields. Every field is named by the project key it carries
// ("Pic_EdtTop"), so reading a section into the page and writing the page
// back are the same walk over the kind's keys.
#pragma once

#include "SettingsDescription.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace maker::designer {

using description::ElementKind;

enum class FieldType {
    Spin,  // a number in a range
    Text,  // typed text
    List,  // a drop-down list, stored as the entry's index
    Color, // a colour box, stored as colour text
    Path,  // a file path chosen through its button
    Font,  // font text chosen through its button
    Name,  // the element's display caption, read-only
};

// How a typed text is written when it changes on its own.
enum class TextWrite { AsTyped, Trimmed, Address };

struct FieldSpec
{
    FieldType type = FieldType::Text;
    QString key;
    QString label;
    int minimum = 0;        // Spin
    int maximum = 0;
    QStringList entries;    // List
    int initial = 0;        // List: the entry chosen before any element is shown
    TextWrite write = TextWrite::Trimmed;
    bool enterHint = false; // shows "Please click the Enter key"
    bool enterSelects = false; // Enter re-selects the element
    QString button;         // Path, Font: the object name of its "..." button
    bool readOnly = true;   // Path: whether the text can be typed into
};

class TPropertyPage : public QWidget
{
    Q_OBJECT
public:
    TPropertyPage(ElementKind kind, const QList<FieldSpec> &fields, QWidget *parent = nullptr);

    ElementKind kind() const { return m_kind; }
    const QList<FieldSpec> &fields() const { return m_fields; }
    const FieldSpec *spec(const QString &key) const;
    QWidget *field(const QString &key) const { return m_widgets.value(key); }

    // The field's value as the whole-section writer stores it: spin fields
    // and typed texts trimmed, lists as the entry index, colours as colour
    // text, paths unchanged.
    QString valueText(const QString &key) const;
    // What a change of that one field writes (captions as typed, addresses
    // with "http://" in front when they lack it).
    QString changeText(const QString &key) const;
    int number(const QString &key) const;
    int listIndex(const QString &key) const;
    ShareFontUnit::TColor color(const QString &key) const;
    QString text(const QString &key) const;

    // Setting fields from code never counts as a change by the author.
    void setNumber(const QString &key, int value);
    void setListIndex(const QString &key, int index);
    void setColor(const QString &key, ShareFontUnit::TColor color);
    void setText(const QString &key, const QString &text);
    // Sets a field from a stored value text; a colour that does not read as
    // one leaves the field as it is.
    void setFromStored(const QString &key, const QString &stored);

Q_SIGNALS:
    // The author changed a spin, text, list or colour field.
    void fieldChanged(const QString &key);
    // Enter was pressed in a field that re-selects the element.
    void enterPressed(const QString &key);
    // The "..." button of a path or font field.
    void buttonClicked(const QString &key);

private:
    QWidget *makeField(const FieldSpec &spec);
    QWidget *makeButtonField(const FieldSpec &spec);
    void changed(const QString &key);

    ElementKind m_kind;
    QList<FieldSpec> m_fields;
    QHash<QString, QWidget *> m_widgets;
    bool m_filling = false;
};

// "http://" put in front of an address that has no "http://" or "https://"
// in it, in any letter case.
QString withScheme(const QString &address);

// Selects the whole text of a line edit whenever it is clicked.
void selectAllOnClick(QLineEdit *edit);

} // namespace maker::designer
