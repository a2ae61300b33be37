// The boundary between the ActionScript 1/2 interpreter and the player that
// hosts it. The timeline implements Clip (one per movie clip, button or text
// field on the display list) and Host (one per player); the interpreter owns
// every script object and reaches the display list only through these two.
#pragma once

#include "SwfModel.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace flash {
class Drawing;
class SoundEngine;
class VideoSource;
struct BitmapSurface;
struct RenderList;
} // namespace flash

namespace flash::avm1 {

class Interpreter;
class ClipObject;
class Value;

// Property numbers as the bytecode uses them (GetProperty/SetProperty).
enum class ClipProperty : int {
    X = 0, Y = 1, XScale = 2, YScale = 3, CurrentFrame = 4, TotalFrames = 5, Alpha = 6,
    Visible = 7, Width = 8, Height = 9, Rotation = 10, Target = 11, FramesLoaded = 12,
    Name = 13, DropTarget = 14, Url = 15, HighQuality = 16, FocusRect = 17,
    SoundBufTime = 18, Quality = 19, XMouse = 20, YMouse = 21,
};

enum class ClipKind { MovieClip, Button, TextField, Video };

// A display object as scripts see it. Units as scripts use them: _x/_y/_width/
// _height in pixels, scales and _alpha in percent, _rotation in degrees
// (-180..180), _visible 0/1. Frames are 1-based.
class Clip {
public:
    Clip() = default;
    Clip(const Clip &) = delete;
    Clip &operator=(const Clip &) = delete;
    // Detaches the script object, so references kept by scripts go stale
    // (they then re-resolve by target path) instead of dangling.
    virtual ~Clip();

    virtual ClipKind kind() const { return ClipKind::MovieClip; }
    virtual QString name() const = 0; // instance name; "" for unnamed
    virtual void setName(const QString &name) = 0;
    virtual Clip *parent() const = 0;       // nullptr for a level's root
    virtual int level() const { return 0; } // only asked of a parentless clip
    // A named child; caseSensitive is false for SWF 6 and older.
    virtual Clip *childByName(const QString &name, bool caseSensitive) const = 0;
    virtual std::vector<Clip *> children() const = 0; // in depth order
    // Depths as scripts see them: the placed depth minus 16384, so timeline
    // objects have negative depths and script-made ones (depth >= 0) do not.
    virtual int depth() const { return 0; }

    // Numeric properties: X..Rotation, FramesLoaded, XMouse, YMouse. The text ones
    // (_target, _name, _url, _droptarget) and the global ones (_quality,
    // _highquality, _focusrect, _soundbuftime) the interpreter answers itself.
    virtual double property(ClipProperty p) const = 0;
    virtual void setProperty(ClipProperty p, double value) = 0; // read-only ones ignored

    // Timeline control; a clip without frames ignores these.
    virtual void gotoFrame(int frame, bool play) = 0;                 // clamps out-of-range
    virtual bool gotoLabel(const QString &label, bool play) = 0;      // false: no such label
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void nextFrame() = 0;
    virtual void prevFrame() = 0;
    virtual bool isPlaying() const = 0;

    // Display-list edits scripts may make; the defaults refuse.
    virtual Clip *duplicate(const QString &newName, int depth) { (void)newName; (void)depth; return nullptr; }
    virtual bool removeFromParent() { return false; } // only script-made clips (depth >= 0) go
    virtual bool swapDepths(int depth) { (void)depth; return false; }
    virtual bool swapDepths(Clip *other) { (void)other; return false; }
    virtual Clip *createEmptyChild(const QString &name, int depth) { (void)name; (void)depth; return nullptr; }
    virtual Clip *attachChild(const QString &exportName, const QString &name, int depth)
    { (void)exportName; (void)name; (void)depth; return nullptr; }

    // The linkage names the object's symbol is exported under (Object.registerClass
    // binds a class to one of them); empty for objects of no exported symbol.
    virtual std::vector<QString> linkageNames() const { return {}; }

    // Scripts of one frame (1-based), for the Call action; labels name frames too.
    virtual std::vector<QByteArray> frameActions(int frame) const { (void)frame; return {}; }
    virtual int frameOfLabel(const QString &label) const { (void)label; return 0; }

    // Text fields: the shown text (plain).
    virtual QString text() const { return {}; }
    virtual void setText(const QString &text) { (void)text; }
    // Text fields: the appearance scripts may change. Flags read as 0/1,
    // colours as 0xRRGGBB; the paragraph format (TextFormat) in whole pixels,
    // Align as 0 left, 1 right, 2 centre, 3 justify.
    enum class TextAttribute {
        Border, Background, BorderColor, BackgroundColor, TextColor,
        Size, Align, LeftMargin, RightMargin, Indent, Leading,
        EmbedFonts, Multiline, WordWrap,
        // The field's kind and behaviour: Html, Password, Selectable and
        // CondenseWhite are flags, Input 1 for an input field, AutoSize 0 none,
        // 1 left, 2 right, 3 centre, MaxChars 0 for no limit.
        Html, Password, Selectable, Input, AutoSize, MaxChars, CondenseWhite,
        // The first line shown (from 1) and the pixels scrolled sideways.
        Scroll, HScroll,
    };
    // Text fields: the text's extent in pixels and its lines as laid out now.
    struct TextExtent {
        double width = 0, height = 0; // textWidth, textHeight
        int lines = 1, visibleLines = 1;
        double hiddenWidth = 0; // how far the widest line reaches past the field
    };
    virtual TextExtent textExtent() const { return {}; }
    virtual double textAttribute(TextAttribute a) const { (void)a; return 0; }
    virtual void setTextAttribute(TextAttribute a, double value) { (void)a; (void)value; }
    // Text fields: the name of the font the text is set in (TextFormat.font).
    virtual QString textFont() const { return {}; }
    virtual void setTextFont(const QString &name) { (void)name; }
    // Text fields: the variable the text is bound to; empty for none.
    virtual QString textVariable() const { return {}; }
    virtual void setTextVariable(const QString &name) { (void)name; }
    // Static texts: the characters their glyphs stand for, one string a line.
    virtual std::vector<QString> staticTextLines() const { return {}; }

    // Movie clips: the shapes drawn by script (lineTo, beginFill...); nullptr
    // for objects that cannot draw.
    virtual Drawing *drawing() { return nullptr; }
    // Shows a bitmap at a depth of this clip (attachBitmap).
    virtual Clip *attachBitmap(std::shared_ptr<BitmapSurface> surface, int depth, bool smoothing)
    { (void)surface; (void)depth; (void)smoothing; return nullptr; }
    // A new empty text field at a depth; geometry in pixels.
    virtual Clip *createTextField(const QString &name, int depth, double x, double y, double w, double h)
    { (void)name; (void)depth; (void)x; (void)y; (void)w; (void)h; return nullptr; }
    // The colour transform this object is placed with (Color objects).
    virtual ColorTransform scriptColorTransform() const { return {}; }
    virtual void setScriptColorTransform(const ColorTransform &ct) { (void)ct; }
    // Replaces a movie clip's content with a loaded picture (loadMovie of an image).
    virtual bool showImage(const QImage &image) { (void)image; return false; }
    // Variables a script loaded (loadVariables) were set on the clip: it hears
    // its data event.
    virtual void variablesLoaded() {}

    // How the object is composited: blendMode, filters, cacheAsBitmap,
    // opaqueBackground and scrollRect (twips) as scripts see them.
    struct Compositing {
        BlendMode blendMode = BlendMode::Normal;
        std::vector<Filter> filters;
        bool cacheAsBitmap = false;
        std::optional<Rgba> opaqueBackground;
        std::optional<Rect> scrollRect;
    };
    virtual Compositing compositing() const { return {}; }
    virtual void setCompositing(const Compositing &c) { (void)c; }
    // setMask: this object shows only where mask covers (nullptr: unmasked).
    // The mask then no longer draws itself.
    virtual void setScriptMask(Clip *mask) { (void)mask; }

    // flash.geom.Transform: a display object's matrix as the last PlaceObject
    // or script left it (twips; its colour transform is scriptColorTransform);
    // placed() is false for objects that have no placement. A matrix set here
    // is the object's geometry from then on.
    virtual bool placed() const { return false; }
    virtual Matrix placedMatrix() const { return {}; }
    virtual void setPlacedMatrix(const Matrix &m) { (void)m; }
    // The bounds of what the object draws, in its own space (twips).
    virtual Rect ownBounds() const { return {}; }
    // Whether the object covers a stage point (twips): its drawn content with
    // shapeFlag, else the box its bounds make on the stage.
    virtual bool hitTestPoint(double x, double y, bool shapeFlag) const
    {
        (void)x;
        (void)y;
        (void)shapeFlag;
        return false;
    }
    // BitmapData.draw: appends the commands that draw what the object holds as
    // though it were placed with matrix and ct (its own placement, layer,
    // scroll window and mask left out); false for objects that cannot.
    virtual bool renderContent(const Matrix &matrix, const ColorTransform &ct, RenderList &list) const
    { (void)matrix; (void)ct; (void)list; return false; }

    // Video objects (ClipKind::Video): the stream shown (attachVideo; nullptr
    // detaches), Video.clear, the picture's own size in pixels (0 before one),
    // and the smoothing and deblocking scripts set.
    virtual void attachVideo(std::shared_ptr<VideoSource> source) { (void)source; }
    virtual void clearVideo() {}
    virtual int videoWidth() const { return 0; }
    virtual int videoHeight() const { return 0; }
    virtual bool videoSmoothing() const { return false; }
    virtual void setVideoSmoothing(bool on) { (void)on; }
    virtual int videoDeblocking() const { return 0; }
    virtual void setVideoDeblocking(int deblocking) { (void)deblocking; }

    // Filled in by the interpreter; the host leaves it alone.
    ClipObject *scriptObject() const { return m_object; }
    // The object leaves the display list for good: references scripts keep
    // go stale now (re-resolving by target path) rather than when it is freed.
    void detachScriptObject();

private:
    friend class Interpreter;
    friend class ClipObject;
    ClipObject *m_object = nullptr;
};

// What loading a movie or a picture into a clip or a level came to.
struct LoadOutcome {
    enum class Status {
        Loaded,   // clip shows it now
        NotFound, // no such file beside the movie, or not a movie or picture
        Refused,  // over the player's limits for loaded movies
        Later,    // this frame has had its loads: ask again next frame
    };
    Status status = Status::NotFound;
    Clip *clip = nullptr; // the clip or level root that shows it
    double bytes = 0;     // the file's size
};

// What the player offers the interpreter as a whole.
class Host {
public:
    virtual ~Host() = default;
    virtual int swfVersion() const = 0;
    virtual Clip *level(int n) = 0; // _levelN; nullptr when not loaded. level(0) is the root.
    virtual void trace(const QString &line) = 0;
    // GetURL/GetURL2 and the fscommand form ("FSCommand:..." urls): recorded, never
    // opened. method: 0 none, 1 GET, 2 POST. A target of "_levelN" asks to load a movie.
    virtual void getUrl(const QString &url, const QString &target, int method) = 0;
    // Something the interpreter stopped (a script that ran too long...).
    virtual void scriptProblem(const QString &text) { (void)text; }
    virtual double timerMs() const = 0; // getTimer(): ms since the movie started
    // The wall clock for new Date() (ms since 1970, UTC) and the local time
    // zone's offset from UTC at a moment, in seconds east. Hosts wanting
    // reproducible runs fix both.
    virtual double dateNowMs() const;
    virtual int utcOffsetSeconds(double utcMs) const;
    // A script warning the debugging player would log ("Uncaught exception, ...").
    virtual void scriptWarning(const QString &text) { (void)text; }
    virtual QString movieUrl() const { return {}; } // _url
    // The stage size in pixels (Stage.width/height) and whether the movie asked
    // for network access (its sandbox type).
    virtual int stageWidth() const { return 550; }
    virtual int stageHeight() const { return 400; }
    virtual bool movieUsesNetwork() const { return false; }
    virtual void stopSounds() {}
    virtual void toggleQuality() {}
    // bounds (twips, in the parent's space) keep the dragged clip's origin inside.
    virtual void startDrag(Clip *clip, bool lockCenter, const std::optional<Rect> &bounds)
    {
        (void)clip;
        (void)lockCenter;
        (void)bounds;
    }
    virtual void stopDrag() {}
    // The keyboard as the host reported it (Key.isDown, getCode, getAscii).
    virtual bool keyIsDown(int keyCode) const { (void)keyCode; return false; }
    virtual int lastKeyCode() const { return 0; }
    virtual int lastKeyChar() const { return 0; }
    // 0 <= result < 1. Hosts wanting reproducible runs override it.
    virtual double random();
    // The clip under the mouse as it was dropped ("" if none), for _droptarget.
    virtual QString dropTarget(Clip *dragged) { (void)dragged; return {}; }
    // A bitmap the movie exports under a linkage name (BitmapData.loadBitmap);
    // a null image when there is none.
    virtual QImage exportedBitmap(const QString &name) { (void)name; return {}; }
    // A picture beside the movie (loadMovie/loadClip); only plain relative
    // names inside the movie's own folder are read. Null when unreadable.
    virtual QImage loadImage(const QString &url) { (void)url; return {}; }
    // A data file beside the movie (XML.load, LoadVars.load, loadVariables), by
    // the same rule; false when it is unreadable or larger than the host allows.
    virtual bool loadData(const QString &url, QByteArray &out) { (void)url; (void)out; return false; }
    // Loads a movie or picture beside the movie in place of a clip's content
    // (target), or into a level (target null). The clip keeps its name, depth,
    // placement and script object (whose variables the interpreter clears).
    virtual LoadOutcome loadMovie(const QString &url, Clip *target, int level)
    { (void)url; (void)target; (void)level; return {}; }
    // unloadMovie: a clip's loaded content goes (the clip stays, empty); a level
    // above 0 goes altogether.
    virtual void unloadMovie(Clip *target, int level) { (void)target; (void)level; }
    // The movie a clip comes from: its SWF version, address (_url) and size
    // in bytes (getBytesTotal). The main movie's for a null clip.
    virtual int swfVersionOf(const Clip *clip) const { (void)clip; return swfVersion(); }
    virtual QString urlOf(const Clip *clip) const { (void)clip; return movieUrl(); }
    virtual double bytesTotalOf(const Clip *clip) const { (void)clip; return 1; }
    // Work that goes on with the clock for scripts (NetStream playback): run
    // once per tick after the timers, until it returns false.
    virtual void addTickTask(std::function<bool()> task) { (void)task; }
    // Sound objects (Avm1Sound.cpp). The mixer, whose volume and pan settings
    // hold even while nothing is heard; nullptr for a host without one.
    virtual SoundEngine *soundEngine() { return nullptr; }
    // The mixer's owner keys of a clip's sounds: the clip's, then its parents'.
    virtual std::vector<uint64_t> soundOwners(Clip *clip) { (void)clip; return {}; }
    // The sound the movie exports under a linkage name (attachSound); nullptr
    // when there is none.
    virtual const SoundDef *exportedSound(const QString &name, uint16_t *id)
    { (void)name; (void)id; return nullptr; }
};

} // namespace flash::avm1
