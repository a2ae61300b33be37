/*
 * Gives placed characters their run-time behaviour: tag placement, the script-facing avm1::Clip
 * interface (properties, names, depths, masks), and per-kind content for shapes and morphs, static
 * and edit text, bitmaps and buttons. Each object registers with the Player when built and
 * unregisters when destroyed; the Player also creates children, retires them and stores the
 * variables that text fields bind to. Geometry lives in matrix, while script scale and rotation
 * are cached beside it and written back into the matrix on each script change. hasScriptGeometry
 * says whether that cache still matches the matrix, and transformedByScript makes later tag
 * matrices and colour transforms be ignored. An edit field reads its character's definition until
 * a script change gives it a private copy; a button replaces its children whenever its shown state
 * changes.
 */
#include "DisplayObject.h"
#include "HtmlText.h"
#include "TextMetrics.h"

#include "DisplayList.h"
#include "HitTest.h"
#include "MovieClip.h"
#include "Player.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace flash {

// ---------------------------------------------------------------- DisplayObject

DisplayObject::DisplayObject(Player &player, Type type, const CharacterDef *character)
    : m_player(player), m_type(type), m_character(character), m_source(player.mainSource())
{
    // The id handed back by the player stays with the object until the destructor unregisters it.
    m_instanceId = m_player.registerObject(this);
}

// Both mask links are cleared before unregistering, so neither the mask nor the masked object is
// left pointing at this one.
DisplayObject::~DisplayObject()
{
    setScriptMask(nullptr);
    // This object is some other object's mask: that object loses its mask.
    if (scriptMasked)
        scriptMasked->scriptMask = nullptr;
    m_player.unregisterObject(this);
}

DisplayObject *DisplayObject::containerObject() const
{
    // A clip parent wins; objects held by a button have no parentClip, so their button is
    // returned, and nullptr when neither is set.
    return parentClip ? static_cast<DisplayObject *>(parentClip) : ownerButton;
}

void DisplayObject::applyPlace(const PlaceObject &place)
{
    // Once a script has moved the object, tag matrices and colour transforms are skipped, but
    // every other field still follows the tags. Clearing hasScriptGeometry makes the next scale or
    // rotation read derive from the new matrix.
    if (place.matrix && !transformedByScript) {
        matrix = *place.matrix;
        hasScriptGeometry = false;
    }
    if (place.colorTransform && !transformedByScript)
        colorTransform = *place.colorTransform;
    // Only fields the tag carries change; a move tag that omits a field keeps the previous value.
    if (place.ratio)
        ratio = *place.ratio;
    if (place.name)
        instanceName = *place.name;
    if (place.clipDepth)
        clipDepth = *place.clipDepth;
    if (place.blendMode)
        blendMode = *place.blendMode;
    if (place.filters)
        filters = *place.filters;
    if (place.cacheAsBitmap)
        cacheAsBitmap = *place.cacheAsBitmap;
    if (place.backgroundColor)
        opaqueBackground = *place.backgroundColor;
    if (place.visible)
        visible = *place.visible;
}

avm1::Clip::Compositing DisplayObject::compositing() const
{
    return Compositing{blendMode, filters, cacheAsBitmap, opaqueBackground, scrollRect};
}

// All five fields are written at once, so a caller changing one must pass the others as read from
// compositing().
void DisplayObject::setCompositing(const Compositing &c)
{
    blendMode = c.blendMode;
    filters = c.filters;
    cacheAsBitmap = c.cacheAsBitmap;
    opaqueBackground = c.opaqueBackground;
    scrollRect = c.scrollRect;
}

void DisplayObject::setPlacedMatrix(const Matrix &m)
{
    matrix = m;
    // Scale and rotation read back from the new matrix from now on.
    hasScriptGeometry = false;
    // Later tag placements leave this matrix alone.
    transformedByScript = true;
}

bool DisplayObject::renderContent(const Matrix &m, const ColorTransform &ct, RenderList &list) const
{
    // Commands resolve characters in this object's own movie, or the player's movie when it has
    // none; the result is always true.
    list.movie = m_source ? &m_source->movie() : m_player.movie();
    buildContentRenderList(*this, m_player.movieSerial(), m, ct, list);
    return true;
}

// A non-DisplayObject, nullptr or the object itself clears the mask. The old mask's back link is
// dropped first.
void DisplayObject::setScriptMask(Clip *mask)
{
    auto *m = dynamic_cast<DisplayObject *>(mask);
    if (m == this)
        m = nullptr;
    if (scriptMask)
        scriptMask->scriptMasked = nullptr;
    scriptMask = nullptr;
    if (!m)
        return;
    // A mask masks one object at a time: the newest.
    if (m->scriptMasked)
        m->scriptMasked->scriptMask = nullptr;
    // Example: B masked A, then C sets B as its mask; A's scriptMask becomes nullptr and B masks
    // only C.
    m->scriptMasked = this;
    scriptMask = m;
}

bool DisplayObject::replaceCharacter(const CharacterDef *)
{
    // Only shape-like objects take a new character; GraphicObject overrides this.
    return false;
}

Rect DisplayObject::localBounds() const
{
    // Objects that draw nothing report an empty rect.
    return {};
}

avm1::ClipKind DisplayObject::kind() const
{
    // Only buttons and edit fields get their own kinds; every other type, shapes, bitmaps and
    // empty objects included, reads as a movie clip to scripts.
    switch (m_type) {
    case Type::Button: return avm1::ClipKind::Button;
    case Type::EditText: return avm1::ClipKind::TextField;
    default: return avm1::ClipKind::MovieClip;
    }
}

avm1::Clip *DisplayObject::parent() const
{
    return containerObject();
}

avm1::Clip *DisplayObject::childByName(const QString &name, bool caseSensitive) const
{
    const ChildMap *map = childMap();
    // Leaves have no children, so no name can match.
    if (!map)
        return nullptr;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The lowest depth wins when names repeat, as scripts of the time expect.
    for (const auto &[d, child] : *map)
        if (child->instanceName.compare(name, cs) == 0 && !child->instanceName.isEmpty())
            return child.get();
    return nullptr;
}

std::vector<avm1::Clip *> DisplayObject::children() const
{
    // Children come out in ascending depth order.
    std::vector<avm1::Clip *> out;
    if (const ChildMap *map = childMap())
        for (const auto &[d, child] : *map)
            out.push_back(child.get());
    return out;
}

void DisplayObject::syncScriptGeometry()
{
    if (hasScriptGeometry)
        return;
    // Scales are column lengths times 100 and rotation comes from the first column. Example: a=0,
    // b=2, c=-2, d=0 gives x and y scale 200 and rotation 90.
    scriptXScale = std::hypot(matrix.a, matrix.b) * 100;
    scriptYScale = std::hypot(matrix.c, matrix.d) * 100;
    scriptRotation = std::atan2(matrix.b, matrix.a) * 180 / M_PI;
    // A negative determinant is a flip; scripts see it as a negative y scale.
    if (matrix.a * matrix.d - matrix.b * matrix.c < 0)
        scriptYScale = -scriptYScale;
    // Example flip: a=1, d=-1 gives rotation 0 and y scale -100. Until the matrix is replaced,
    // later reads reuse these values.
    hasScriptGeometry = true;
}

double DisplayObject::property(avm1::ClipProperty p) const
{
    using P = avm1::ClipProperty;
    // Reading scale or rotation may refresh the cache, hence the const_cast.
    auto *self = const_cast<DisplayObject *>(this);
    switch (p) {
    // Positions are twips; dividing by 20 gives pixels.
    case P::X: return matrix.tx / 20.0;
    case P::Y: return matrix.ty / 20.0;
    case P::XScale: self->syncScriptGeometry(); return scriptXScale;
    case P::YScale: self->syncScriptGeometry(); return scriptYScale;
    case P::Rotation: self->syncScriptGeometry(); return scriptRotation;
    case P::Alpha: return colorTransform.aMul * 100;
    case P::Visible: return visible ? 1 : 0;
    case P::Width:
    case P::Height: {
        // Size is the local bounds mapped through this object's own matrix, so it includes its
        // scale and rotation.
        const Rect b = transformRect(matrix, localBounds());
        if (isEmptyRect(b))
            return 0;
        return (p == P::Width ? b.width() : b.height()) / 20.0;
    }
    // Objects without a timeline report one frame for each frame property.
    case P::CurrentFrame: return 1;
    case P::TotalFrames: return 1;
    case P::FramesLoaded: return 1;
    case P::XMouse:
    case P::YMouse: {
        // The pointer in this object's own space, in pixels.
        Matrix inv;
        // A singular matrix, such as zero scale, has no inverse; the pointer then reads as 0.
        if (!invertMatrix(stageMatrix(*this), inv))
            return 0;
        const QPointF at = mapPoint(inv, QPointF(m_player.mouseX(), m_player.mouseY()));
        return (p == P::XMouse ? at.x() : at.y()) / 20.0;
    }
    default: return 0;
    }
}

bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const
{
    // x and y are compared in the units the stage matrix maps into.
    const Matrix toStage = stageMatrix(*this);
    if (!shapeFlag) {
        // Without shapeFlag the test uses the stage-space bounding box, edges included.
        const Rect box = transformRect(toStage, localBounds());
        return !isEmptyRect(box) && x >= box.xMin && x <= box.xMax && y >= box.yMin && y <= box.yMax;
    }
    Matrix inv;
    // With shapeFlag the point is mapped into local space and tested against the content; a
    // singular matrix means no hit.
    return invertMatrix(toStage, inv) && objectContains(*this, mapPoint(inv, QPointF(x, y)));
}

// A position in twips is a 32-bit integer: values past its range (infinities
// too) become its lowest.
static double positionTwips(double pixels)
{
    // Example: 100 px becomes 2000 twips; 2e8 px gives 4e9 twips, past the range, so it becomes
    // -2147483648.
    const double t = pixels * 20;
    return std::fabs(t) < 2147483648.0 ? t : -2147483648.0;
}

void DisplayObject::setProperty(avm1::ClipProperty p, double value)
{
    using P = avm1::ClipProperty;
    // NaN changes nothing, for every property.
    if (std::isnan(value))
        return;
    // Rebuilds only the linear part from the cached scales and rotation; tx and ty stay. Example:
    // rotation 90, x scale 200, y scale 100 give a about 0, b 2, c -1, d about 0.
    auto rebuild = [this] {
        const double r = scriptRotation * M_PI / 180;
        const double sx = scriptXScale / 100, sy = scriptYScale / 100;
        matrix.a = sx * std::cos(r);
        matrix.b = sx * std::sin(r);
        matrix.c = -sy * std::sin(r);
        matrix.d = sy * std::cos(r);
    };
    switch (p) {
    case P::X: matrix.tx = positionTwips(value); transformedByScript = true; break;
    case P::Y: matrix.ty = positionTwips(value); transformedByScript = true; break;
    // The cache is refreshed first, so the components not being set come from the current matrix.
    case P::XScale: syncScriptGeometry(); scriptXScale = value; rebuild(); transformedByScript = true; break;
    case P::YScale: syncScriptGeometry(); scriptYScale = value; rebuild(); transformedByScript = true; break;
    case P::Rotation: {
        syncScriptGeometry();
        // fmod keeps the sign, then one wrap brings the angle into -180..180: 450 gives 90, -270
        // gives 90, 190 gives -170.
        double r = std::fmod(value, 360.0);
        if (r > 180) r -= 360;
        if (r < -180) r += 360;
        scriptRotation = r;
        rebuild();
        transformedByScript = true;
        break;
    }
    // Only the alpha multiplier changes, but tag colour transforms stop applying from now on.
    case P::Alpha: colorTransform.aMul = value / 100; transformedByScript = true; break;
    // Visibility does not mark the object as script-transformed, so a later tag can still change
    // it.
    case P::Visible: visible = value != 0; break;
    case P::Width:
    case P::Height: {
        // Content with no extent, or a current size of zero, leaves the object unchanged, which
        // avoids dividing by zero.
        const Rect local = localBounds();
        const double extent = p == P::Width ? local.width() : local.height();
        if (extent <= 0)
            break;
        syncScriptGeometry();
        const Rect now = transformRect(matrix, local);
        const double cur = (p == P::Width ? now.width() : now.height());
        if (cur <= 0)
            break;
        // The factor scales the cached scale. Example: current width 2000 twips, new width 50 px
        // gives factor 1000/2000 = 0.5, so x scale 100 becomes 50.
        const double factor = value * 20 / cur;
        if (p == P::Width) scriptXScale *= factor; else scriptYScale *= factor;
        rebuild();
        transformedByScript = true;
        break;
    }
    default: break;
    }
}

bool DisplayObject::removeFromParent()
{
    // Only the script depths below the top few million reserved ones can be removed.
    constexpr int kMaxRemovableDepth = 2130706416;
    // Timeline depths (below 16384, so negative to scripts) cannot be removed, and neither can the
    // top reserved range; objects without a clip parent fail too.
    if (!parentClip || placedDepth < kScriptDepthOffset || placedDepth >= kMaxRemovableDepth)
        return false;
    parentClip->removeChild(placedDepth);
    return true;
}

bool DisplayObject::swapDepths(int depth)
{
    if (!parentClip)
        return false;
    // The script depth is shifted to a raw one: swapDepths(5) moves to raw depth 16389. The parent
    // decides whether the move happens.
    return parentClip->moveChild(placedDepth, depth + kScriptDepthOffset);
}

bool DisplayObject::swapDepths(Clip *other)
{
    auto *o = dynamic_cast<DisplayObject *>(other);
    // Both objects must share one clip parent; children of a button have no parentClip and never
    // swap.
    if (!o || !parentClip || o->parentClip != parentClip)
        return false;
    return parentClip->moveChild(placedDepth, o->placedDepth);
}

// ---------------------------------------------------------------- GraphicObject

GraphicObject::GraphicObject(Player &player, const CharacterDef *character)
    : DisplayObject(player, Type::Graphic, character)
{
}

const ShapeDef *GraphicObject::shape() const
{
    if (!m_character)
        return nullptr;
    // A morph shape is computed at the current ratio and cached. It is built again only when the
    // ratio changes or nothing is cached; the starting -1 can never equal a uint16_t ratio.
    if (m_character->kind == CharacterDef::Shape)
        return m_character->shape.get();
    if (m_character->kind == CharacterDef::MorphShape && m_character->morph) {
        if (m_morphRatio != ratio || !m_morphShape) {
            m_morphShape = std::make_shared<ShapeDef>(morphShapeAt(*m_character->morph, ratio));
            m_morphRatio = ratio;
        }
        return m_morphShape.get();
    }
    return nullptr;
}

Rect GraphicObject::localBounds() const
{
    const ShapeDef *s = shape();
    return s ? s->bounds : Rect{};
}

bool GraphicObject::replaceCharacter(const CharacterDef *character)
{
    // Only shapes and morph shapes are accepted. Dropping the morph cache makes the next shape()
    // build from the new character.
    if (!character ||
        (character->kind != CharacterDef::Shape && character->kind != CharacterDef::MorphShape))
        return false;
    m_character = character;
    m_morphShape.reset();
    m_morphRatio = -1;
    return true;
}

Rect StaticTextObject::localBounds() const
{
    // Bounds come from the text character's definition, or are empty without one.
    return m_character && m_character->text ? m_character->text->bounds : Rect{};
}

// A record placed lower or higher than the one before begins a new line.
std::vector<QString> StaticTextObject::staticTextLines() const
{
    std::vector<QString> lines;
    if (!m_character || !m_character->text || !m_source)
        return lines;
    const FontDef *font = nullptr;
    std::optional<int32_t> y;
    // A record without a font id keeps the previous font. Glyph indices are turned into characters
    // through that font's code table; glyphs with no font, or with an index past the table, are
    // dropped.
    for (const TextRecord &r : m_character->text->records) {
        if (r.fontId) {
            const CharacterDef *ch = m_source->movie().character(*r.fontId);
            font = ch ? ch->font.get() : nullptr;
        }
        // The first record always opens a line; a record without a y offset continues the current
        // one.
        if (lines.empty() || (r.yOffset && y && *r.yOffset != *y))
            lines.emplace_back();
        if (r.yOffset)
            y = r.yOffset;
        for (const GlyphEntry &g : r.glyphs)
            if (font && g.index < font->codes.size())
                lines.back() += QChar(font->codes[g.index]);
    }
    return lines;
}

Rect BitmapObject::localBounds() const
{
    if (!m_character || !m_character->bitmap)
        return {};
    const QImage &img = m_character->bitmap->image;
    // Pixel sizes times 20 give twips: a 32 by 16 image spans 640 by 320.
    return Rect{0, img.width() * 20, 0, img.height() * 20};
}

// ---------------------------------------------------------------- EditTextObject

EditTextObject::EditTextObject(Player &player, const CharacterDef *character)
    : DisplayObject(player, Type::EditText, character)
{
    if (character && character->editText && character->editText->initialText) {
        const EditTextDef &def = *character->editText;
        // HTML initial text is stored as its plain text, with white space condensed when the
        // definition says so.
        m_text = def.html ? plainOfHtml(*def.initialText, def.condenseWhite) : *def.initialText;
    }
}

QString EditTextObject::currentText() const
{
    const EditTextDef *def = definition();
    if (def && !def->variableName.isEmpty()) {
        QString v = m_player.variableText(const_cast<EditTextObject *>(this), def->variableName);
        // A null value means the variable is unset and the field's own text shows; a set but empty
        // value shows as empty.
        if (!v.isNull())
            return def->html ? plainOfHtml(v, def->condenseWhite) : v;
    }
    return m_text;
}

void EditTextObject::setText(const QString &text)
{
    // A bound field's text is its variable's: new text goes there, and the
    // field keeps its own text for when it is bound to another variable.
    const EditTextDef *def = definition();
    if (def && !def->variableName.isEmpty())
        m_player.setVariableText(this, def->variableName, text);
    else
        m_text = text;
}

void EditTextObject::bindVariable()
{
    const EditTextDef *def = definition();
    // The variable takes the field's text only when it is unset and the field has text; existing
    // values are never overwritten.
    if (def && !def->variableName.isEmpty() && !m_text.isEmpty() &&
        m_player.variableText(this, def->variableName).isNull())
        m_player.setVariableText(this, def->variableName, m_text);
}

const EditTextDef *EditTextObject::definition() const
{
    // A script-changed copy, once made, takes precedence over the character's definition.
    if (m_ownDef)
        return m_ownDef.get();
    return m_character ? m_character->editText.get() : nullptr;
}

double EditTextObject::textAttribute(TextAttribute a) const
{
    const EditTextDef *def = definition();
    if (!def)
        return 0;
    // Packs red, green and blue as one number without alpha. Example: r=255, g=128, b=0 gives
    // 16744448.
    auto rgb = [](const Rgba &c) { return double((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b); };
    switch (a) {
    case TextAttribute::Border: return def->border ? 1 : 0;
    case TextAttribute::Background: return def->background ? 1 : 0;
    case TextAttribute::BorderColor: return rgb(def->borderColor);
    case TextAttribute::BackgroundColor: return rgb(def->backgroundColor);
    // A field without a colour reads as black.
    case TextAttribute::TextColor: return rgb(def->color.value_or(Rgba{0, 0, 0, 255}));
    // Twips become whole pixels: a font height of 240 reads as 12.
    case TextAttribute::Size: return std::round(def->fontHeight / 20.0);
    case TextAttribute::Align: return def->align;
    case TextAttribute::LeftMargin: return std::round(def->leftMargin / 20.0);
    case TextAttribute::RightMargin: return std::round(def->rightMargin / 20.0);
    case TextAttribute::Indent: return std::round(def->indent / 20.0);
    case TextAttribute::Leading: return std::round(def->leading / 20.0);
    case TextAttribute::EmbedFonts: return def->useOutlines ? 1 : 0;
    case TextAttribute::Multiline: return def->multiline ? 1 : 0;
    case TextAttribute::WordWrap: return def->wordWrap ? 1 : 0;
    case TextAttribute::Html: return def->html ? 1 : 0;
    case TextAttribute::Password: return def->password ? 1 : 0;
    case TextAttribute::Selectable: return def->noSelect ? 0 : 1;
    case TextAttribute::Input: return def->readOnly ? 0 : 1;
    // The mode is read first; a field with only the flag set reads as 1.
    case TextAttribute::AutoSize: return def->autoSizeMode ? def->autoSizeMode : (def->autoSize ? 1 : 0);
    case TextAttribute::MaxChars: return def->maxLength.value_or(0);
    case TextAttribute::CondenseWhite: return def->condenseWhite ? 1 : 0;
    case TextAttribute::Scroll: {
        const TextExtent e = textExtent();
        // The last scroll line lets the final lines fill the view. Example: 10 lines, 4 visible
        // gives at most 7; text shorter than the view clamps to 1.
        return std::clamp(m_scroll, 1, std::max(1, e.lines - e.visibleLines + 1));
    }
    case TextAttribute::HScroll: return std::clamp(double(m_hscroll), 0.0, textExtent().hiddenWidth);
    }
    return 0;
}

EditTextDef &EditTextObject::ownDefinition()
{
    if (!m_ownDef) { // copy on first change: other instances of the character keep their look
        const EditTextDef *current = definition();
        // A field without any definition gets a default-constructed one.
        m_ownDef = current ? std::make_shared<EditTextDef>(*current) : std::make_shared<EditTextDef>();
    }
    return *m_ownDef;
}

QString EditTextObject::textFont() const
{
    const EditTextDef *def = definition();
    // A font named by class or by a script wins over the tag's font id.
    if (def && !def->fontClass.isEmpty())
        return def->fontClass;
    if (def && def->fontId && m_source) {
        const CharacterDef *ch = m_source->movie().character(*def->fontId);
        if (ch && ch->font && !ch->font->name.isEmpty())
            return ch->font->name;
    }
    // The font a field has when neither its tag nor a script named one.
    return QStringLiteral("Times New Roman");
}

void EditTextObject::setTextFont(const QString &name)
{
    // With no definition, an empty name or the font already in use, nothing is copied or changed.
    if (!definition() || name.isEmpty() || name == textFont())
        return;
    // From now on the field's font is found by name among the movie's fonts
    // (the renderer falls back to a device font of that name).
    EditTextDef &def = ownDefinition();
    def.fontId.reset();
    def.fontClass = name;
}

void EditTextObject::setTextAttribute(TextAttribute a, double value)
{
    const EditTextDef *current = definition();
    if (!current)
        return;
    if (!m_ownDef) // copy on first change: other instances of the character keep their look
        m_ownDef = std::make_shared<EditTextDef>(*current);
    // Negative or out-of-range values become 0, so such colours turn black. Example: 16744448
    // gives r=255, g=128, b=0.
    const uint32_t v = value >= 0 && value < 4294967296.0 ? uint32_t(value) : 0; // colours only
    const Rgba color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    switch (a) {
    case TextAttribute::Border: m_ownDef->border = value != 0; break;
    case TextAttribute::Background: m_ownDef->background = value != 0; break;
    case TextAttribute::BorderColor: m_ownDef->borderColor = color; break;
    case TextAttribute::BackgroundColor: m_ownDef->backgroundColor = color; break;
    case TextAttribute::TextColor:
        // Only red, green and blue change; the alpha already set stays, or 255 when there was
        // none.
        m_ownDef->color = Rgba{color.r, color.g, color.b, m_ownDef->color ? m_ownDef->color->a : uint8_t(255)};
        break;
    // The format is kept in twips, as the tag has it.
    case TextAttribute::Size: m_ownDef->fontHeight = uint16_t(std::clamp(value * 20, 0.0, 65535.0)); break;
    case TextAttribute::Align: m_ownDef->align = uint8_t(std::clamp(value, 0.0, 3.0)); break;
    case TextAttribute::LeftMargin: m_ownDef->leftMargin = uint16_t(std::clamp(value * 20, 0.0, 65535.0)); break;
    case TextAttribute::RightMargin: m_ownDef->rightMargin = uint16_t(std::clamp(value * 20, 0.0, 65535.0)); break;
    case TextAttribute::Indent: m_ownDef->indent = int32_t(std::clamp(value * 20, -1e9, 1e9)); break;
    case TextAttribute::Leading: m_ownDef->leading = int16_t(std::clamp(value * 20, -32768.0, 32767.0)); break;
    case TextAttribute::EmbedFonts: m_ownDef->useOutlines = value != 0; break;
    case TextAttribute::Multiline: m_ownDef->multiline = value != 0; break;
    case TextAttribute::WordWrap: m_ownDef->wordWrap = value != 0; break;
    case TextAttribute::Html: m_ownDef->html = value != 0; break;
    case TextAttribute::Password: m_ownDef->password = value != 0; break;
    case TextAttribute::Selectable: m_ownDef->noSelect = value == 0; break;
    case TextAttribute::Input: m_ownDef->readOnly = value == 0; break;
    case TextAttribute::AutoSize:
        // Mode and flag are kept consistent: any nonzero mode sets the flag.
        m_ownDef->autoSizeMode = uint8_t(std::clamp(value, 0.0, 3.0));
        m_ownDef->autoSize = m_ownDef->autoSizeMode != 0;
        break;
    case TextAttribute::MaxChars:
        // Values outside 1..65535 remove the limit; fractions are truncated.
        m_ownDef->maxLength = value >= 1 && value <= 65535 ? std::optional<uint16_t>(uint16_t(value)) : std::nullopt;
        break;
    case TextAttribute::CondenseWhite: m_ownDef->condenseWhite = value != 0; break;
    // Scrolling stops at the text's end as it is when set.
    case TextAttribute::Scroll: {
        const TextExtent e = textExtent();
        m_scroll = int(std::clamp(value, 1.0, double(std::max(1, e.lines - e.visibleLines + 1))));
        break;
    }
    case TextAttribute::HScroll: m_hscroll = int(std::clamp(value, 0.0, textExtent().hiddenWidth)); break;
    }
}

avm1::Clip::TextExtent EditTextObject::textExtent() const
{
    // Measures the definition in effect with the text now shown, bound variable included.
    const EditTextDef *def = definition();
    if (!def)
        return {};
    const TextLines lines = measureEditText(source() ? &source()->movie() : m_player.movie(), *def, currentText());
    TextExtent e;
    // Width and height are given in whole pixels.
    e.width = std::round(lines.width / 20);
    e.height = std::round(lines.height / 20);
    e.lines = lines.count;
    // Lines that fit whole inside the 2-pixel gutters; always at least one.
    const double room = def->bounds.height() - 80;
    if (lines.lineHeight > 0)
        e.visibleLines = std::max(1, int(std::floor((room + def->leading) / lines.lineHeight)));
    // Pixels of text past the inner width; 0 when the text fits.
    e.hiddenWidth = std::max(0.0, std::round((lines.width - (def->bounds.width() - 80)) / 20));
    return e;
}

QString EditTextObject::textVariable() const
{
    const EditTextDef *def = definition();
    return def ? def->variableName : QString();
}

void EditTextObject::setTextVariable(const QString &name)
{
    if (!definition() || name == textVariable())
        return;
    // Renaming copies the definition, then the new variable takes the field's text if it is unset.
    ownDefinition().variableName = name;
    bindVariable();
}

Rect EditTextObject::localBounds() const
{
    // Bounds come from the character's definition, not from a script-changed copy.
    return m_character && m_character->editText ? m_character->editText->bounds : Rect{};
}

// ---------------------------------------------------------------- ButtonObject

ButtonObject::ButtonObject(Player &player, const CharacterDef *character)
    : DisplayObject(player, Type::Button, character)
{
}

void ButtonObject::setState(State state, bool rebuild)
{
    // The same state is only rebuilt when asked.
    if (state == m_state && !rebuild)
        return;
    m_state = state;
    // Without button data no state has records, so the button is left with no children.
    if (!m_character || !m_character->button) {
        m_children.clear();
        return;
    }
    ChildMap kept;
    std::vector<MovieClip *> fresh;
    for (const ButtonRecord &rec : m_character->button->records) {
        // Any state other than Up or Over shows the down records.
        const bool shown = state == State::Up ? rec.stateUp : state == State::Over ? rec.stateOver : rec.stateDown;
        // The first shown record at a depth wins, and characters the player refuses to nest are
        // skipped.
        if (!shown || kept.count(rec.depth) || !m_player.mayNest(this, rec.characterId, true))
            continue;
        auto old = m_children.find(rec.depth);
        // A child stays only if its depth and character match and no rebuild was asked; it moves
        // into the new map.
        if (!rebuild && old != m_children.end() && old->second->characterId() == rec.characterId) {
            kept[rec.depth] = std::move(old->second);
            m_children.erase(old);
        } else if (std::unique_ptr<DisplayObject> child = m_player.instantiate(m_source, rec.characterId)) {
            child->ownerButton = this;
            child->placedDepth = rec.depth;
            m_player.nameUnnamed(*child);
            if (auto *clip = dynamic_cast<MovieClip *>(child.get()))
                fresh.push_back(clip);
            kept[rec.depth] = std::move(child);
        } else {
            // A character that cannot be made is skipped, leaving that depth empty.
            continue;
        }
        DisplayObject &child = *kept[rec.depth];
        // The record's placement is written to every shown child, kept or new.
        child.matrix = rec.matrix;
        child.colorTransform = rec.colorTransform;
        child.filters = rec.filters;
        child.blendMode = rec.blendMode;
    }
    // What is left here was not reused and goes to the player to retire.
    for (auto &[depth, gone] : m_children)
        m_player.retire(std::move(gone));
    m_children = std::move(kept);
    // New clips run their first frame only after m_children holds the new set.
    for (MovieClip *clip : fresh)
        clip->runFirstFrame();
}

Rect ButtonObject::localBounds() const
{
    Rect r;
    for (const auto &[d, child] : m_children)
        r = unionRect(r, transformRect(child->matrix, child->localBounds()));
    return r;
}

// ---------------------------------------------------------------- SurfaceBitmapObject

Rect SurfaceBitmapObject::localBounds() const
{
    const QImage *img = image();
    // A missing or disposed surface gives empty bounds.
    if (!img)
        return {};
    return Rect{0, img->width() * 20, 0, img->height() * 20};
}

} // namespace flash
