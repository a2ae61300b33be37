// A timeline with its display list: the root movie and every sprite instance.
#pragma once

#include "DisplayObject.h"
#include "DrawingApi.h"
#include "Timeline.h"

namespace flash {

class MovieClip : public DisplayObject {
public:
    // character is null for the root, whose timeline is the movie's own.
    MovieClip(Player &player, const CharacterDef *character, const Timeline *timeline, bool isRoot);
    ~MovieClip() override;

    bool isRoot() const { return m_isRoot; }
    // The root timeline of a movie: a level's root, or a clip a movie was loaded into.
    bool isMovieRoot() const { return m_movieRoot; }
    int level() const override { return m_level; }
    void setLevel(int level) { m_level = level; }
    // loadMovie: the clip shows the movie from its first frame on (its
    // script object stays; the interpreter clears its variables).
    void replaceWithMovie(std::shared_ptr<MovieSource> source);
    // unloadMovie: the clip stays, empty and stopped.
    void unloadContent();
    const Timeline &timeline() const { return *m_timeline; }
    int currentFrame() const { return m_currentFrame; } // 1-based; 0 before the first frame
    int totalFrames() const { return m_timeline->totalFrames(); }
    bool playing() const { return m_playing; }

    const ChildMap *childMap() const override { return &m_children; }
    DisplayObject *childAtDepth(int depth) const;

    // One tick of this clip: its clip event, then the next frame when playing.
    void runFrame();
    // Runs frame 1 of a clip that was just placed (its first frame is shown at once).
    void runFirstFrame();
    // Moves the playhead; display-list changes happen now, the frame's scripts are queued.
    void goTo(int frame);

    // Script-made children.
    DisplayObject *addScriptChild(std::unique_ptr<DisplayObject> child, int depth, const QString &name);
    std::unique_ptr<DisplayObject> takeChild(int depth);
    void removeChild(int depth);
    bool moveChild(int fromDepth, int toDepth); // swaps when toDepth is occupied

    // avm1::Clip
    double property(avm1::ClipProperty p) const override;
    void gotoFrame(int frame, bool play) override;
    bool gotoLabel(const QString &label, bool play) override;
    void play() override { m_playing = true; }
    void stop() override { m_playing = false; }
    void nextFrame() override;
    void prevFrame() override;
    bool isPlaying() const override { return m_playing; }
    Clip *duplicate(const QString &newName, int depth) override;
    Clip *createEmptyChild(const QString &name, int depth) override;
    Clip *attachChild(const QString &exportName, const QString &name, int depth) override;
    Rect localBounds() const override;
    avm1::Clip *attachBitmap(std::shared_ptr<BitmapSurface> surface, int depth, bool smoothing) override;
    avm1::Clip *createTextField(const QString &name, int depth, double x, double y, double w,
                                double h) override;
    bool showImage(const QImage &image) override;
    void variablesLoaded() override;
    std::vector<QString> linkageNames() const override;
    std::vector<QByteArray> frameActions(int frame) const override;
    int frameOfLabel(const QString &label) const override { return m_timeline->frameOfLabel(label); }

    // The clip actions that run when the clip is made (onClipEvent(construct)
    // and onClipEvent(initialize)), in their order.
    std::vector<QByteArray> constructionActions() const;

    // What scripts drew into this clip; shown below its children.
    Drawing *drawing() override;
    const Drawing *currentDrawing() const { return m_drawing.get(); }

    // The clip's own clip actions (onClipEvent), from the PlaceObject that made it.
    std::vector<ClipAction> clipActions;
    // Queues the clip actions of the events in the mask (ClipEvent flags);
    // true when the clip has any.
    bool queueClipEvent(uint32_t eventMask);

private:
    void executeFrame(int frame, bool displayTags, bool scripts);
    void placeObject(const PlaceObject &place, int frame);
    void removeTimelineChild(int depth);
    void discardChild(int depth);
    DisplayObject *instantiateAt(uint16_t characterId, int depth, const PlaceObject &place, int frame);
    bool characterAvailable(uint16_t characterId) const;
    void noteFrameReached(int frame);
    void clearContent();

    const Timeline *m_timeline;
    std::unique_ptr<Timeline> m_ownTimeline; // empty clips made by scripts
    bool m_isRoot;
    bool m_movieRoot;
    int m_level = 0;
    int m_currentFrame = 0;
    bool m_playing = true;
    bool m_loaded = false; // the load event has been sent
    ChildMap m_children;
    std::unique_ptr<Drawing> m_drawing;
    std::vector<std::shared_ptr<CharacterDef>> m_scriptCharacters; // fields made by createTextField
};

} // namespace flash
