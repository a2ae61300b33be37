// Objects on the display list: what a placed character becomes at run time.
// The timeline (MovieClip) creates them from PlaceObject tags; scripts reach
// them through the avm1::Clip interface.
#pragma once

#include "Avm1Host.h"
#include "BitmapData.h"
#include "MovieSource.h"
#include "ShapePaths.h"
#include "SwfModel.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace flash {

class Player;
class MovieClip;

// Depths as stored in PlaceObject tags. Scripts see them shifted by this much.
constexpr int kScriptDepthOffset = 16384;

class DisplayObject : public avm1::Clip {
public:
    enum class Type { Graphic, StaticText, EditText, Bitmap, Button, MovieClip, Video, Empty };

    DisplayObject(Player &player, Type type, const CharacterDef *character);
    ~DisplayObject() override;

    Type type() const { return m_type; }
    Player &player() const { return m_player; }
    const CharacterDef *character() const { return m_character; }
    uint16_t characterId() const { return m_character ? m_character->id : 0; }
    uint64_t instanceId() const { return m_instanceId; }
    // The movie this object comes from (the main movie's until set); nullptr
    // only while the player has no movie.
    MovieSource *source() const { return m_source.get(); }
    const std::shared_ptr<MovieSource> &sourcePtr() const { return m_source; }
    void setSource(std::shared_ptr<MovieSource> source) { m_source = std::move(source); }

    // Placement state, as the last PlaceObject (or a script) left it.
    int placedDepth = 0;          // raw depth (timeline depths are 1..16383)
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t ratio = 0;
    QString instanceName;
    uint16_t clipDepth = 0;       // > 0: this object masks depths up to clipDepth
    BlendMode blendMode = BlendMode::Normal;
    std::vector<Filter> filters;
    bool visible = true;
    bool cacheAsBitmap = false;
    // Filled behind the content over its bounds (PlaceObject3's background
    // colour, or opaqueBackground from a script).
    std::optional<Rgba> opaqueBackground;
    // The part of the object's space that shows, moved to its origin and
    // clipped there (twips; scrollRect from a script).
    std::optional<Rect> scrollRect;
    // setMask: the object this one is masked by, and the one this one masks.
    // Each side forgets the other when either goes away.
    DisplayObject *scriptMask = nullptr;
    DisplayObject *scriptMasked = nullptr;
    int placeFrame = 0;           // the parent's frame that placed it
    bool placedByScript = false;  // duplicated/attached/created: the timeline leaves it alone
    bool transformedByScript = false; // a script moved it: timeline moves no longer apply
    MovieClip *parentClip = nullptr;
    // A button holds the objects of its up state.
    DisplayObject *ownerButton = nullptr;
    // What this object is a child of: its parent clip or its button.
    DisplayObject *containerObject() const;
    // Script-side rotation and scales are kept so that reading back gives what
    // was written (a matrix cannot tell -0 degrees from 360, or a flip from 180).
    bool hasScriptGeometry = false;
    double scriptXScale = 100, scriptYScale = 100, scriptRotation = 0;

    // Copies the fields a PlaceObject carries.
    virtual void applyPlace(const PlaceObject &place);
    // Swaps the character of a shape-like object (PlaceObject move with a new id).
    virtual bool replaceCharacter(const CharacterDef *character);
    // The bounds of the drawn content in this object's own space (twips).
    virtual Rect localBounds() const;

    // Children for containers (movie clips, buttons); nullptr for leaves.
    using ChildMap = std::map<int, std::unique_ptr<DisplayObject>>;
    virtual const ChildMap *childMap() const { return nullptr; }

    // avm1::Clip
    avm1::ClipKind kind() const override;
    QString name() const override { return instanceName; }
    void setName(const QString &name) override { instanceName = name; }
    Clip *parent() const override;
    Clip *childByName(const QString &name, bool caseSensitive) const override;
    std::vector<Clip *> children() const override;
    int depth() const override { return placedDepth - kScriptDepthOffset; }
    double property(avm1::ClipProperty p) const override;
    void setProperty(avm1::ClipProperty p, double value) override;
    void gotoFrame(int, bool) override {}
    bool gotoLabel(const QString &, bool) override { return false; }
    void play() override {}
    void stop() override {}
    void nextFrame() override {}
    void prevFrame() override {}
    bool isPlaying() const override { return false; }
    bool removeFromParent() override;
    bool swapDepths(int depth) override;
    bool swapDepths(Clip *other) override;
    Compositing compositing() const override;
    void setCompositing(const Compositing &c) override;
    void setScriptMask(Clip *mask) override;
    ColorTransform scriptColorTransform() const override { return colorTransform; }
    void setScriptColorTransform(const ColorTransform &ct) override
    {
        colorTransform = ct;
        transformedByScript = true;
    }
    bool placed() const override { return true; }
    Matrix placedMatrix() const override { return matrix; }
    void setPlacedMatrix(const Matrix &m) override;
    Rect ownBounds() const override { return localBounds(); }
    bool hitTestPoint(double x, double y, bool shapeFlag) const override;
    bool renderContent(const Matrix &m, const ColorTransform &ct, RenderList &list) const override;

protected:
    Player &m_player;
    Type m_type;
    const CharacterDef *m_character;
    uint64_t m_instanceId;
    std::shared_ptr<MovieSource> m_source;

private:
    void syncScriptGeometry();
};

// Shapes and morph shapes.
class GraphicObject : public DisplayObject {
public:
    GraphicObject(Player &player, const CharacterDef *character);
    // The shape to draw now: the shape itself, or the morph at the current ratio.
    const ShapeDef *shape() const;
    Rect localBounds() const override;
    bool replaceCharacter(const CharacterDef *character) override;

private:
    mutable std::shared_ptr<ShapeDef> m_morphShape;
    mutable int m_morphRatio = -1;
};

class StaticTextObject : public DisplayObject {
public:
    StaticTextObject(Player &player, const CharacterDef *character)
        : DisplayObject(player, Type::StaticText, character) {}
    Rect localBounds() const override;
    std::vector<QString> staticTextLines() const override;
};

class BitmapObject : public DisplayObject {
public:
    BitmapObject(Player &player, const CharacterDef *character)
        : DisplayObject(player, Type::Bitmap, character) {}
    Rect localBounds() const override;
};

class EditTextObject : public DisplayObject {
public:
    EditTextObject(Player &player, const CharacterDef *character);
    // What the field shows: its bound variable's value when it has one.
    QString currentText() const;
    // Placed with a variable that has no value yet: the variable takes the
    // field's initial text, when it has some.
    void bindVariable();
    QString text() const override { return currentText(); }
    void setText(const QString &text) override;
    double textAttribute(TextAttribute a) const override;
    void setTextAttribute(TextAttribute a, double value) override;
    QString textFont() const override;
    void setTextFont(const QString &name) override;
    TextExtent textExtent() const override;
    QString textVariable() const override;
    void setTextVariable(const QString &name) override;
    Rect localBounds() const override;
    // The definition as drawn: the character's own until a script changes
    // the field's look, then this field's copy.
    const EditTextDef *definition() const;

private:
    EditTextDef &ownDefinition();
    QString m_text;
    std::shared_ptr<EditTextDef> m_ownDef;
    int m_scroll = 1, m_hscroll = 0; // as scripts last set them; read back clamped
};

// Buttons show one state at a time (up until the pointer says otherwise); the
// records of that state become children so that sprites inside a button
// animate like anywhere else. What is hit is decided by the hit-state records.
class ButtonObject : public DisplayObject {
public:
    enum class State { Up, Over, Down };
    ButtonObject(Player &player, const CharacterDef *character);
    const ChildMap *childMap() const override { return &m_children; }
    void buildUpState() { setState(State::Up, true); }
    // Shows the records of a state. Children that stay (same depth and
    // character in both states) keep running; the others are made anew.
    void setState(State state, bool rebuild = false);
    State state() const { return m_state; }
    Rect localBounds() const override;

private:
    ChildMap m_children;
    State m_state = State::Up;
};

// Anything that takes a depth but draws nothing.
class EmptyObject : public DisplayObject {
public:
    EmptyObject(Player &player, const CharacterDef *character)
        : DisplayObject(player, Type::Empty, character) {}
};

// A bitmap placed by attachBitmap or by loading a picture into a clip.
class SurfaceBitmapObject : public DisplayObject {
public:
    SurfaceBitmapObject(Player &player, std::shared_ptr<BitmapSurface> surface, bool smoothing)
        : DisplayObject(player, Type::Bitmap, nullptr), m_surface(std::move(surface)),
          m_smoothing(smoothing) {}
    const QImage *image() const { return m_surface && !m_surface->disposed ? &m_surface->image : nullptr; }
    bool smoothing() const { return m_smoothing; }
    Rect localBounds() const override;

private:
    std::shared_ptr<BitmapSurface> m_surface;
    bool m_smoothing;
};

} // namespace flash
