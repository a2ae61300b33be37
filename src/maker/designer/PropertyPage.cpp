/*
 * Builds one form of labelled editor widgets from a list of FieldSpec rows, and lets callers read
 * and set each widget by its field key. The constructor passes each spec to makeField, which
 * creates the widget, routes its change signal through changed, and records it in m_widgets under
 * the key. Path and font rows go to makeButtonField, which registers the row's line edit rather
 * than the row. Getters cast the registered widget to the expected type and return a neutral value
 * when the cast fails. Setters suppress change signals, so only edits by the user reach
 * fieldChanged.
 */
#include "PropertyPage.h"

#include "OptionControls.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace maker::designer {

using namespace ShareFontUnit;

namespace {

// Calls back on one kind of event of the watched object and lets it pass.
class EventHook : public QObject
{
public:
    // Parenting the hook to the watched object ties the hook's lifetime to it, so nothing else has
    // to delete it.
    EventHook(QObject *watched, std::function<bool(QEvent *)> hook)
        : QObject(watched)
        , m_hook(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_hook(event);
        // Returning false lets every event go on to the watched widget, so the hook only observes.
        return false;
    }

private:
    std::function<bool(QEvent *)> m_hook;
};

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Key_Return is the main keyboard key and Key_Enter is the keypad key; either one counts.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

const QString EnterHint = QStringLiteral("Please click the Enter key");

} // namespace

QString withScheme(const QString &address)
{
    const QString lower = address.toLower();
    if (lower.contains(QLatin1String("http://")) || lower.contains(QLatin1String("https://")))
        return address;
    return QStringLiteral("http://") + address;
}

void selectAllOnClick(QLineEdit *edit)
{
    // On release: the press itself places the cursor and would undo it.
    new EventHook(edit, [edit](QEvent *event) {
        // If a drag has already selected some text, that selection is kept rather than widened to
        // the whole text.
        if (event->type() == QEvent::MouseButtonRelease && !edit->hasSelectedText())
            edit->selectAll();
        return false;
    });
}

TPropertyPage::TPropertyPage(ElementKind kind, const QList<FieldSpec> &fields, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_fields(fields)
{
    setObjectName(description::kindInfo(kind).kindName);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(4, 4, 4, 4);
    form->setVerticalSpacing(3);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Rows are added in table order, so the order of the spec list is the order shown on the page.
    for (const FieldSpec &spec : m_fields)
        form->addRow(spec.label, makeField(spec));
}

QWidget *TPropertyPage::makeField(const FieldSpec &spec)
{
    QWidget *widget = nullptr;
    switch (spec.type) {
    case FieldType::Spin: {
        auto *spin = new QSpinBox(this);
        spin->setRange(spec.minimum, spec.maximum);
        // Each lambda captures the key by value, so the signal reports which field changed without
        // the widget having to be looked up again.
        connect(spin, &QSpinBox::valueChanged, this, [this, key = spec.key] { changed(key); });
        widget = spin;
        break;
    }
    case FieldType::Text:
    case FieldType::Name: {
        auto *edit = new QLineEdit(this);
        // Name fields are read-only and get no textChanged connection, so they never emit
        // fieldChanged.
        edit->setReadOnly(spec.type == FieldType::Name);
        if (spec.type == FieldType::Text)
            connect(edit, &QLineEdit::textChanged, this, [this, key = spec.key] { changed(key); });
        selectAllOnClick(edit);
        widget = edit;
        break;
    }
    case FieldType::List: {
        auto *box = new QComboBox(this);
        box->addItems(spec.entries);
        // The initial index is set before the signal is connected, so the starting choice is not
        // reported as a change.
        box->setCurrentIndex(spec.initial);
        connect(box, &QComboBox::currentIndexChanged, this, [this, key = spec.key] { changed(key); });
        widget = box;
        break;
    }
    case FieldType::Color: {
        auto *box = new TColorPicker(true, false, this);
        connect(box, &TColorPicker::colorChanged, this, [this, key = spec.key] { changed(key); });
        widget = box;
        break;
    }
    case FieldType::Path:
    case FieldType::Font:
        // This returns early, so path and font rows skip the object name, tooltip and Enter hook
        // below; makeButtonField registers their edit itself.
        return makeButtonField(spec);
    }
    widget->setObjectName(spec.key);
    if (spec.enterHint)
        widget->setToolTip(EnterHint);
    if (spec.enterSelects)
        new EventHook(widget, [this, key = spec.key](QEvent *event) {
            if (isEnter(event))
                Q_EMIT enterPressed(key);
            return false;
        });
    // QHash::insert replaces an earlier entry, so with a duplicate key field() returns the last
    // widget, while spec() returns the first matching spec.
    m_widgets.insert(spec.key, widget);
    return widget;
}

QWidget *TPropertyPage::makeButtonField(const FieldSpec &spec)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(spec.key);
    edit->setReadOnly(spec.readOnly);
    selectAllOnClick(edit);
    auto *button = new QToolButton(row);
    button->setObjectName(spec.button);
    button->setText(QStringLiteral("..."));
    connect(button, &QToolButton::clicked, this, [this, key = spec.key] { Q_EMIT buttonClicked(key); });
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    m_widgets.insert(spec.key, edit);
    return row;
}

void TPropertyPage::changed(const QString &key)
{
    // m_filling is set only inside setText, so textChanged caused by code is not reported as the
    // user's change.
    if (!m_filling)
        Q_EMIT fieldChanged(key);
}

const FieldSpec *TPropertyPage::spec(const QString &key) const
{
    for (const FieldSpec &s : m_fields)
        if (s.key == key)
            return &s;
    return nullptr;
}

int TPropertyPage::number(const QString &key) const
{
    const auto *spin = qobject_cast<QSpinBox *>(field(key));
    // A missing key or a widget that is not a spin box gives 0, the same value as an empty spin
    // field.
    return spin ? spin->value() : 0;
}

int TPropertyPage::listIndex(const QString &key) const
{
    const auto *box = qobject_cast<QComboBox *>(field(key));
    return box ? box->currentIndex() : 0;
}

TColor TPropertyPage::color(const QString &key) const
{
    const auto *box = qobject_cast<TColorPicker *>(field(key));
    return box ? box->Color() : clBlack;
}

QString TPropertyPage::text(const QString &key) const
{
    const auto *edit = qobject_cast<QLineEdit *>(field(key));
    // Path and font fields also answer here, because their line edit is the widget registered
    // under the key.
    return edit ? edit->text() : QString();
}

QString TPropertyPage::valueText(const QString &key) const
{
    const FieldSpec *s = spec(key);
    if (!s)
        return QString();
    switch (s->type) {
    // For example, a spin showing 40 gives "40", and the second list entry gives "1".
    case FieldType::Spin: return QString::number(number(key));
    case FieldType::List: return QString::number(listIndex(key));
    case FieldType::Color: return ColorToText(color(key));
    case FieldType::Path: return text(key);
    case FieldType::Text:
    case FieldType::Font:
    case FieldType::Name: return text(key).trimmed();
    }
    return QString();
}

QString TPropertyPage::changeText(const QString &key) const
{
    const FieldSpec *s = spec(key);
    // Only typed text fields have a write mode; every other type writes the same text as the
    // whole-section writer.
    if (!s || s->type != FieldType::Text)
        return valueText(key);
    switch (s->write) {
    case TextWrite::AsTyped: return text(key);
    case TextWrite::Trimmed: return text(key).trimmed();
    case TextWrite::Address: return withScheme(text(key));
    }
    return text(key);
}

void TPropertyPage::setNumber(const QString &key, int value)
{
    if (auto *spin = qobject_cast<QSpinBox *>(field(key))) {
        // The blocker silences valueChanged for this one call, so code-driven values do not emit
        // fieldChanged.
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
}

void TPropertyPage::setListIndex(const QString &key, int index)
{
    auto *box = qobject_cast<QComboBox *>(field(key));
    if (!box || index < 0 || index >= box->count())
        return; // an entry the list does not have leaves the choice
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

void TPropertyPage::setColor(const QString &key, TColor color)
{
    if (auto *box = qobject_cast<TColorPicker *>(field(key))) {
        const QSignalBlocker block(box);
        box->setColor(color);
    }
}

void TPropertyPage::setText(const QString &key, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field(key))) {
        // A line edit reports through the m_filling flag rather than a signal blocker; the flag
        // must be cleared after the call, or later edits by the user would be dropped as well.
        m_filling = true;
        edit->setText(value);
        // Moving the cursor to 0 shows the start of a long text, not its end.
        edit->setCursorPosition(0);
        m_filling = false;
    }
}

void TPropertyPage::setFromStored(const QString &key, const QString &stored)
{
    const FieldSpec *s = spec(key);
    if (!s)
        return;
    switch (s->type) {
    // Spin and list values are converted with ini::toInt, with 0 as the second argument;
    // setListIndex then ignores any index the list does not have.
    case FieldType::Spin: setNumber(key, ini::toInt(stored, 0)); break;
    case FieldType::List: setListIndex(key, ini::toInt(stored, 0)); break;
    case FieldType::Color: {
        TColor c = 0;
        if (TryTextToColor(stored, c))
            setColor(key, c);
        break;
    }
    // Text, name, path and font fields all take the stored text as it stands.
    default: setText(key, stored); break;
    }
}

} // namespace maker::designer
