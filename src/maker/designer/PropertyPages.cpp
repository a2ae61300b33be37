/*
 * Describes the field table for each element kind and runs the set of property pages built from
 * those tables. TPropertyPages puts one TPropertyPage per kind into a stacked widget and turns the
 * pages' signals into actions on the canvas's current element and on the owner's working
 * description. Every action first checks through current that the selected element matches the
 * page's kind. ReadProps and refresh fill a page from the description and from the element, while
 * WriteProps and writeKey store page values back and tell the owner. The button handlers load
 * pictures, edit panel text and choose fonts, and then write the key they changed.
 */
#include "PropertyPages.h"

#include "BuildSettings.h"
#include "ControlElements.h"
#include "ElementProps.h"
#include "FileDialogs.h"
#include "FontChoice.h"
#include "KrPanel.h"
#include "LoadTextUnit.h"
#include "Share.h"
#include "ShareWidgets.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QStackedWidget>

namespace maker::designer {

using namespace ShareFontUnit;
namespace key = description::key;

namespace {

// Lists built on this store index 0 for True and 1 for False, so an initial index of 1 starts a
// field at False.
const QStringList TrueFalse{QStringLiteral("True"), QStringLiteral("False")};

// Pairs of label and patterns are separated by "|", in the form that openFileDialog is given.
const QString PictureFilter = QStringLiteral(
    "All (*.*)|*.gif;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg)|*.jpg|"
    "JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|"
    "Metafiles (*.wmf)|*.wmf");

FieldSpec make(FieldType type, const QString &k, const QString &label)
{
    FieldSpec f;
    f.type = type;
    f.key = k;
    f.label = label;
    return f;
}

// The minimum stays at 0 from FieldSpec, so every spin field starts its range at 0.
FieldSpec spin(const QString &k, const QString &label, int maximum, bool enterSelects)
{
    FieldSpec f = make(FieldType::Spin, k, label);
    f.maximum = maximum;
    f.enterSelects = enterSelects;
    return f;
}

FieldSpec list(const QString &k, const QString &label, const QStringList &entries, int initial = 0)
{
    FieldSpec f = make(FieldType::List, k, label);
    f.entries = entries;
    f.initial = initial;
    return f;
}

FieldSpec text(const QString &k, const QString &label, TextWrite write, bool hint)
{
    FieldSpec f = make(FieldType::Text, k, label);
    f.write = write;
    f.enterHint = hint;
    return f;
}

FieldSpec withButton(FieldType type, const QString &k, const QString &label, const QString &button)
{
    FieldSpec f = make(type, k, label);
    f.button = button;
    return f;
}

FieldSpec color(const QString &k, const QString &label)
{
    return make(FieldType::Color, k, label);
}

// Top, Left, Width, Height and the name field, the head of every page.
QList<FieldSpec> head(ElementKind kind, bool enterSelects, bool nameHint = false)
{
    const QString prefix = description::kindInfo(kind).keyPrefix;
    FieldSpec name = make(FieldType::Name, prefix + QStringLiteral("EdtName"), QStringLiteral("Name"));
    name.enterHint = nameHint;
    // A prefix P gives the keys PEdtTop, PEdtLeft, PEdtWidth, PEdtHeight and PEdtName; Top and
    // Height go up to 768, Left and Width up to 1024.
    return {spin(prefix + QStringLiteral("EdtTop"), QStringLiteral("Top"), 768, enterSelects),
            spin(prefix + QStringLiteral("EdtLeft"), QStringLiteral("Left"), 1024, enterSelects),
            spin(prefix + QStringLiteral("EdtWidth"), QStringLiteral("Width"), 1024, enterSelects),
            spin(prefix + QStringLiteral("EdtHeight"), QStringLiteral("Height"), 768, enterSelects), name};
}

QList<FieldSpec> urlFields()
{
    FieldSpec name = make(FieldType::Name, key::UrlName, QStringLiteral("Name"));
    // The URL page builds its own head: it has only Top and Left, and the name field comes third.
    return {spin(key::UrlTop, QStringLiteral("Top"), 768, true),
            spin(key::UrlLeft, QStringLiteral("Left"), 1024, true),
            name,
            text(key::UrlCaption, QStringLiteral("Caption"), TextWrite::AsTyped, true),
            withButton(FieldType::Font, key::UrlFont, QStringLiteral("Font"), QStringLiteral("URLLbl_BtnFont")),
            color(key::UrlLinkColor, QStringLiteral("LinkColor")),
            color(key::UrlHoverColor, QStringLiteral("HoverColor")),
            text(key::UrlAddress, QStringLiteral("OpenURL"), TextWrite::Address, true)};
}

QList<FieldSpec> skinPicFields()
{
    return head(ElementKind::SkinPic, true) + QList<FieldSpec>{
        withButton(FieldType::Path, key::FrmPicPicture, QStringLiteral("Load Image"),
                   QStringLiteral("FrmPic_BtnLoadPic")),
        color(key::FrmPicColor, QStringLiteral("TransparentColor"))};
}

QList<FieldSpec> pictureFields()
{
    FieldSpec path =
        withButton(FieldType::Path, key::PicPicture, QStringLiteral("Filename"), QStringLiteral("Pic_Open"));
    // Only this path field can be typed into; the other path fields keep the default of read-only.
    path.readOnly = false;
    return head(ElementKind::Picture, true) + QList<FieldSpec>{
        path, list(key::PicAutosize, QStringLiteral("AutoSize"), TrueFalse),
        list(key::PicStretch, QStringLiteral("Stretch"), TrueFalse, 1),
        list(key::PicTrans, QStringLiteral("Transparent"), TrueFalse)};
}

QList<FieldSpec> staticTextFields()
{
    FieldSpec caption = text(key::StaticCaption, QStringLiteral("Caption"), TextWrite::AsTyped, true);
    // The caption gets Enter handling on top of its hint, which the text helper does not set.
    caption.enterSelects = true;
    return head(ElementKind::StaticText, true) + QList<FieldSpec>{
        caption, color(key::StaticColor, QStringLiteral("Font Color")),
        withButton(FieldType::Font, key::StaticFont, QStringLiteral("Font"), QStringLiteral("StaticLbl_BtnFont")),
        list(key::StaticTransparent, QStringLiteral("Transparent"), TrueFalse),
        list(key::StaticStyle, QStringLiteral("Style"), {QStringLiteral("Raised"), QStringLiteral("Normal")})};
}

QList<FieldSpec> aniTextFields()
{
    return head(ElementKind::AniText, true) + QList<FieldSpec>{
        withButton(FieldType::Path, key::AniText, QStringLiteral("Load Text"), QStringLiteral("BtnInputText")),
        withButton(FieldType::Font, key::AniFont, QStringLiteral("Font"), QStringLiteral("AniLbl_BtnFont")),
        list(key::AniBorder, QStringLiteral("Style"), {QStringLiteral("None"), QStringLiteral("Single")}),
        list(key::AniEnabled, QStringLiteral("MoveFlag"), TrueFalse),
        spin(key::AniInterval, QStringLiteral("Interval"), 10000, false),
        list(key::AniStyle, QStringLiteral("Move Direction"),
             {QStringLiteral("BtmToTop"), QStringLiteral("LeftToRight"), QStringLiteral("RightToLeft"),
              QStringLiteral("TtopToBtm")}),
        list(key::AniTrans, QStringLiteral("Transparent"), TrueFalse),
        color(key::AniColor, QStringLiteral("BackColor"))};
}

QList<FieldSpec> bevelFields()
{
    return head(ElementKind::Bevel, true) + QList<FieldSpec>{
        list(key::BevelShape, QStringLiteral("Shape"),
             {QStringLiteral("bsBottomLine"), QStringLiteral("bsBox"), QStringLiteral("bsFrame"),
              QStringLiteral("bsLeftLine"), QStringLiteral("bsRightLine"), QStringLiteral("bsSpacer"),
              QStringLiteral("bsTopLine")},
             1),
        list(key::BevelStyle, QStringLiteral("Style"), {QStringLiteral("bsLowered"), QStringLiteral("bsRaised")})};
}

QList<FieldSpec> shapeFields()
{
    return head(ElementKind::Shape, true, true) + QList<FieldSpec>{
        color(key::ShapeColor, QStringLiteral("Brush Color")),
        list(key::ShapeBrushStyle, QStringLiteral("Brush Style"),
             {QStringLiteral("bsSolid"), QStringLiteral("bsClear"), QStringLiteral("bsHorizontal"),
              QStringLiteral("bsVertical"), QStringLiteral("bsFDiagonal"), QStringLiteral("bsBDiagonal"),
              QStringLiteral("bsCross"), QStringLiteral("bsDiagCross")}),
        list(key::ShapeShapeStyle, QStringLiteral("Shape Style"),
             {QStringLiteral("stRectangle"), QStringLiteral("stSquare"), QStringLiteral("stRoundRect"),
              QStringLiteral("stRoundSquare"), QStringLiteral("stEllipse"), QStringLiteral("stCircle")})};
}

// The button page has no Enter handling.
QList<FieldSpec> buttonFields()
{
    return head(ElementKind::Button, false, true) + QList<FieldSpec>{
        text(key::ButtonCaption, QStringLiteral("Caption"), TextWrite::AsTyped, true),
        list(key::ButtonClickEvent, QStringLiteral("ClickEvent"),
             {QStringLiteral("DoClose"), QStringLiteral("ShowMessage")}),
        text(key::ButtonClickMsg, QStringLiteral("ClickMessage"), TextWrite::Trimmed, true),
        text(key::ButtonClickMsgTitle, QStringLiteral("ClickMessageTitle"), TextWrite::Trimmed, true),
        withButton(FieldType::Font, key::ButtonFont, QStringLiteral("Button Font"), QStringLiteral("Button_BtnFont")),
        color(key::ButtonColor, QStringLiteral("Color")),
        list(key::ButtonHotTrack, QStringLiteral("HotTrack"), TrueFalse, 1)};
}

// The pages' field lists in element-kind order.
using FieldList = QList<FieldSpec> (*)();
// Entries are indexed by a kind's numeric value, so this order has to follow the values of
// ElementKind.
const FieldList FieldLists[description::KindCount] = {skinPicFields, pictureFields, staticTextFields, aniTextFields,
                                                      urlFields,     bevelFields,   shapeFields,      buttonFields};

// What a reader shows for an absent geometry key: 1 on the first three
// pages, 0 (the spin field's empty) on the others.
int geometryFallback(ElementKind kind)
{
    // For example, a Picture page with no stored Top shows 1, and a Bevel page shows 0.
    return kind == ElementKind::SkinPic || kind == ElementKind::Picture || kind == ElementKind::StaticText ? 1 : 0;
}

} // namespace

const QList<FieldSpec> &pageFields(ElementKind kind)
{
    // The tables are built once, on the first call, and are kept for the rest of the program.
    static const QList<QList<FieldSpec>> tables = [] {
        QList<QList<FieldSpec>> all;
        for (const description::KindInfo &info : description::allKinds())
            all << FieldLists[static_cast<int>(info.kind)]();
        return all;
    }();
    // Lookup uses the kind's numeric value as a position, which matches only if allKinds lists the
    // kinds in that order.
    return tables.at(static_cast<int>(kind));
}

TPropertyPages::TPropertyPages(PagesOwner &owner, QStackedWidget *noteBook)
    : QObject(noteBook)
    , m_owner(owner)
{
    for (const description::KindInfo &info : description::allKinds()) {
        // Each page is parented to the stacked widget, which therefore deletes it. m_pages is
        // indexed the same way as the tables.
        auto *page = new TPropertyPage(info.kind, pageFields(info.kind), noteBook);
        m_pages[static_cast<int>(info.kind)] = page;
        noteBook->addWidget(page);
        const ElementKind kind = info.kind;
        connect(page, &TPropertyPage::fieldChanged, this, [this, kind](const QString &k) { fieldChanged(kind, k); });
        connect(page, &TPropertyPage::buttonClicked, this, [this, kind](const QString &k) { buttonClicked(kind, k); });
        // The key that enterPressed carries is dropped, because every Enter in a page only
        // reselects that page's element.
        connect(page, &TPropertyPage::enterPressed, this, [this, kind] { enterPressed(kind); });
    }
}

QString TPropertyPages::textFolder()
{
    return Share::GetAppPath() + QStringLiteral("Stuff/Res/");
}

QWidget *TPropertyPages::current(ElementKind kind) const
{
    CanvasSide *canvas = m_owner.canvas();
    QWidget *element = canvas ? canvas->currentElement() : nullptr;
    // Returns null when there is no canvas or no current element, or when the current element
    // belongs to another kind, so edits on a page for another kind do nothing.
    if (!element || description::kindFromElementName(element->objectName()) != kind)
        return nullptr;
    return element;
}

QString TPropertyPages::nameFieldText(ElementKind kind) const
{
    return page(kind)->text(description::kindInfo(kind).keyPrefix + QStringLiteral("EdtName"));
}

void TPropertyPages::writeKey(const QString &section, const QString &k, const QString &value)
{
    m_owner.workingDescription().setValue(section, k, value);
    // The value is set before the owner is told, so the owner sees the description with the change
    // already made.
    m_owner.descriptionChanged();
}

void TPropertyPages::fieldChanged(ElementKind kind, const QString &k)
{
    QWidget *element = current(kind);
    if (!element)
        return;
    TPropertyPage *p = page(kind);
    // The element is updated before the description is written. Geometry keys then reselect the
    // element so that its handles match its new size.
    applyField(kind, element, *p, k);
    if (refitsHandles(k))
        m_owner.canvas()->SelectElement(element);
    writeKey(element->objectName(), k, p->changeText(k));
    // An opaque panel shows its colour again, and the colour is stored anew.
    if (k == key::AniTrans && p->listIndex(k) == 1) {
        applyField(kind, element, *p, key::AniColor);
        writeKey(element->objectName(), key::AniColor, p->changeText(key::AniColor));
    }
}

void TPropertyPages::enterPressed(ElementKind kind)
{
    if (QWidget *element = current(kind))
        m_owner.canvas()->SelectElement(element);
}

void TPropertyPages::buttonClicked(ElementKind kind, const QString &k)
{
    if (k == key::FrmPicPicture)
        LoadFormPicture();
    else if (k == key::PicPicture)
        LoadPicture();
    else if (k == key::AniText)
        InputText();
    else
        ChooseFont(kind, k);
}

void TPropertyPages::ReadProps(ElementKind kind, const QString &section)
{
    const ini::IniFile &doc = m_owner.workingDescription();
    // Without the section, the page keeps the values it already showed.
    if (!doc.hasSection(section))
        return;
    TPropertyPage *p = page(kind);
    for (const FieldSpec &f : p->fields()) {
        const std::optional<QString> stored = doc.find(section, f.key);
        if (f.key == key::AniText) {
            auto *panel = qobject_cast<TKrPanel *>(current(kind));
            // This field shows the panel's first line of text, not the stored file name.
            p->setText(f.key, panel ? panel->KrText().value(0) : QString());
        } else if (f.type == FieldType::Spin) {
            const bool geometry = f.key != key::AniInterval;
            // A missing geometry key shows the kind's fallback, and a missing Interval shows 0.
            p->setNumber(f.key, doc.intValue(section, f.key, geometry ? geometryFallback(kind) : 0));
        } else if (f.type == FieldType::List) {
            p->setListIndex(f.key, doc.intValue(section, f.key, 0));
        } else if (f.type == FieldType::Color) {
            // A missing brush or button colour shows clBtnFace; any other colour gets
            // setFromStored, with empty text when the key is absent.
            if (!stored && (f.key == key::ShapeColor || f.key == key::ButtonColor))
                p->setColor(f.key, clBtnFace);
            else
                p->setFromStored(f.key, stored.value_or(QString()));
        } else {
            p->setText(f.key, stored.value_or(QString()));
        }
    }
}

void TPropertyPages::WriteProps(ElementKind kind, const QString &section)
{
    const TPropertyPage *p = page(kind);
    ini::IniFile &doc = m_owner.workingDescription();
    // The walk covers the kind's description keys, not the page's fields, and the owner is told
    // once, after all of them are written.
    for (const QString &k : description::elementKeys(kind)) {
        // The text file's name follows the element, whatever the field shows.
        const QString value = k == key::AniText ? textFolder() + section + QStringLiteral(".txt") : p->valueText(k);
        doc.setValue(section, k, value);
    }
    m_owner.descriptionChanged();
}

void TPropertyPages::refresh(ElementKind kind, QWidget *element)
{
    TPropertyPage *p = page(kind);
    // Fields the element can report come from the element first; the cases below then fill the
    // fields kept only in the description, each with its own fallback.
    refreshFromElement(kind, element, *p);
    // Fields that only the description knows.
    const ini::IniFile &doc = m_owner.workingDescription();
    const QString section = element->objectName();
    const auto fromFile = [&](const QString &k, const QString &fallback) {
        p->setFromStored(k, doc.find(section, k).value_or(fallback));
    };
    switch (kind) {
    case ElementKind::SkinPic:
        fromFile(key::FrmPicPicture, QString());
        fromFile(key::FrmPicColor, QStringLiteral("clWhite"));
        break;
    case ElementKind::Picture: fromFile(key::PicPicture, QString()); break;
    case ElementKind::AniText: fromFile(key::AniStyle, QStringLiteral("0")); break;
    case ElementKind::UrlText:
        fromFile(key::UrlAddress, build::MakerWebAddress);
        fromFile(key::UrlLinkColor, QStringLiteral("clRed"));
        fromFile(key::UrlHoverColor, QStringLiteral("clBlue"));
        break;
    case ElementKind::Button:
        fromFile(key::ButtonClickEvent, QStringLiteral("0"));
        fromFile(key::ButtonClickMsg, description::DefaultClickMessage);
        fromFile(key::ButtonClickMsgTitle, description::DefaultClickTitle);
        break;
    default: break;
    }
}

void TPropertyPages::Store(QWidget *element, const QString &caption)
{
    if (!element)
        return;
    const std::optional<ElementKind> kind = description::kindFromElementName(element->objectName());
    if (!kind)
        return;
    // The page is refreshed first so that the caption set next is not overwritten, and WriteProps
    // comes last so that it stores what the page now shows.
    refresh(*kind, element);
    page(*kind)->setText(description::kindInfo(*kind).keyPrefix + QStringLiteral("EdtName"), caption);
    WriteProps(*kind, element->objectName());
}

void TPropertyPages::LoadFormPicture()
{
    auto *image = qobject_cast<TElementImage *>(current(ElementKind::SkinPic));
    if (!image)
        return;
    const QString path = openFileDialog(page(ElementKind::SkinPic),
                                        Share::GetAppPath() + QStringLiteral("Stuff/FormPic/"),
                                        QStringLiteral("All(*.bmp)|*.bmp"));
    // An empty path means the dialog was cancelled, so nothing changes.
    if (path.isEmpty())
        return;
    page(ElementKind::SkinPic)->setText(key::FrmPicPicture, path);
    m_owner.ShowFrame(false);
    // The picture takes its own size, and the window takes the picture's.
    image->setStretch(false);
    image->setAutoSize(true);
    if (image->LoadPicture(path)) {
        image->move(0, 0);
        image->setAutoSize(false);
        image->setStretch(true);
        m_owner.canvas()->setClientSize(image->size());
        m_owner.showFrameStyleNone();
        image->setGeometry(m_owner.canvas()->contentArea()->rect());
    }
    // The path is written whether or not the picture loaded, and then Store rewrites the whole
    // section with the current name field.
    writeKey(image->objectName(), key::FrmPicPicture, path);
    Store(image, nameFieldText(ElementKind::SkinPic));
    m_owner.sendCurrentToBack();
}

void TPropertyPages::LoadPicture()
{
    auto *image = qobject_cast<TElementImage *>(current(ElementKind::Picture));
    if (!image)
        return;
    TPropertyPage *p = page(ElementKind::Picture);
    const QString path =
        openFileDialog(p, Share::GetAppPath() + QStringLiteral("Stuff/Image/"), PictureFilter);
    if (path.isEmpty())
        return;
    p->setText(key::PicPicture, path);
    // Index 0 is True, so autosize is switched to False. The setter blocks signals, so this raises
    // no fieldChanged.
    if (p->listIndex(key::PicAutosize) == 0)
        p->setListIndex(key::PicAutosize, 1);
    QImageReader reader(path);
    // The format is read before read(), and only a BMP counts as a bitmap for setPicture.
    const bool isBitmap = reader.format() == "bmp";
    const QImage picture = reader.read();
    if (picture.isNull()) {
        // When the picture does not decode, the element and the stored key are left unchanged.
        Share::ShowMsg(1, QStringLiteral("Invalid document"));
        return;
    }
    image->setAutoSize(false);
    image->setStretch(true);
    image->setPicture(picture, isBitmap);
    writeKey(image->objectName(), key::PicPicture, path);
}

void TPropertyPages::InputText()
{
    auto *panel = qobject_cast<TKrPanel *>(current(ElementKind::AniText));
    if (!panel)
        return;
    TFrmLoadText_English dialog(page(ElementKind::AniText));
    dialog.setText(panel->KrText().join(u'\n'));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList lines = dialog.Text().split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    panel->setKrText(lines);
    page(ElementKind::AniText)->setText(key::AniText, lines.value(0));
    SaveElementText(panel->objectName(), lines);
}

bool TPropertyPages::SaveElementText(const QString &elementName, const QStringList &lines)
{
    // The name comes from the project file: only a plain name may become a
    // file name, never a path out of the text folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    // One to 100 letters, digits, underscores or hyphens; a name such as "../x" or one holding a
    // dot or a space is refused.
    if (!plain.match(elementName).hasMatch()) {
        Share::ShowMsg(1, QStringLiteral("The text of \"%1\" cannot be saved: the element's name cannot be a file "
                                         "name.")
                              .arg(elementName));
        return false;
    }
    // A program folder without "Stuff" (a fresh portable copy) gets both levels.
    Share::MakeDir(Share::GetAppPath() + QStringLiteral("Stuff/"));
    Share::MakeDir(textFolder());
    const QString path = textFolder() + elementName + QStringLiteral(".txt");
    // Lines are joined with CRLF and get a final CRLF, then written as UTF-8; for example "a", "b"
    // become "a\r\nb\r\n".
    if (!ini::writeFileAtomic(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8())) {
        Share::ShowMsg(1, QStringLiteral("The text file %1 could not be written.").arg(path));
        return false;
    }
    return true;
}

void TPropertyPages::ChooseFont(ElementKind kind, const QString &k)
{
    QWidget *element = current(kind);
    if (!element)
        return;
    // The colour stays what the font field says when the element shows it.
    Font shown;
    try {
        // Field text that does not convert throws ConvertError, which is caught, so shown keeps
        // its default values.
        TextToFont(page(kind)->text(k), shown);
    } catch (const ConvertError &) {
    }
    Font font = elementFont(kind, element, {shown.color, clWindowText, clBlue});
    const std::optional<QFont> chosen = chooseFont(page(kind), ToQFont(font));
    if (!chosen)
        return;
    // Only the name, size and style are taken from the dialog's choice; the colour stays the one
    // the element's font already had.
    const Font picked = FromQFont(*chosen, ToQColor(font.color));
    font.name = picked.name;
    font.size = picked.size;
    font.style = picked.style;
    setElementFont(kind, element, font);
    m_owner.canvas()->SelectElement(element);
    // The field is set to the font's text before valueText reads it, so the description gets the
    // trimmed text of the new font.
    page(kind)->setText(k, FontToText(font));
    writeKey(element->objectName(), k, page(kind)->valueText(k));
}

} // namespace maker::designer
