// PicShowEffects: the numbered transition styles of TPicShow as pure functions.
//
// A transition blends the picture on screen ("from") into the next one ("to")
// as progress runs from 0 to 100. Style 0 is the custom style: it has no
// drawing of its own (TPicShow hands it to a caller-supplied handler). Styles
// 1 to StyleCount are ours, generated from a table of families (wipes, slides,
// blinds, clocks, ...) and one parameter each (direction, slat count, ...).
//
// Every built-in style shows exactly "from" at progress 0 and exactly "to" at
// progress 100, so a transition that is stopped early or ends never leaves a
// half-drawn picture behind.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace picshow {

constexpr int CustomStyle = 0;
constexpr int StyleCount = 150; // built-in styles are 1..StyleCount
constexpr int FullProgress = 100;

// The families the numbered styles are drawn from.
enum class Family {
    None,           // style 0 / unknown numbers
    Wipe,           // hard edge moving in one of 8 directions
    SlideIn,        // the new picture slides over the old one
    Push,           // the new picture pushes the old one out
    SlideOut,       // the old picture slides away, uncovering the new one
    BoxOut,         // rectangle growing from the centre
    BoxIn,          // rectangle closing towards the centre
    CornerBox,      // rectangle growing from a corner
    Blinds,         // slats opening together
    Checker,        // checkerboard
    Dissolve,       // blocks switching in a fixed pseudo-random order
    Circle,         // iris
    Diamond,
    Cross,
    Split,          // band opening from the middle / closing from the edges
    Clock,          // one hand sweeping around the centre
    DoubleClock,    // two hands
    Fan,            // hand sweeping around the middle of an edge
    Spiral,         // cells in spiral order
    Fade,           // cross fade, fade through black or white
    Zoom,           // new picture growing / old picture shrinking
    Strips,         // interleaved strips sliding in from alternate sides
    RandomBars,     // lines or bars in pseudo-random order
    Stretch,        // new picture stretched in from an edge
    Squeeze,        // new picture stretches in while the old one is squeezed out
    Interlace,      // even bands one way, then odd bands the other way
    DiagonalBlinds,
    Snake,          // cells in boustrophedon order
    SoftWipe,       // wipe with a feathered edge
    Pixelate,
    Flip,           // the picture turns over like a card
    Door,           // halves opening apart or closing together
    BlockWipe,      // cells in diagonal order
    DiagonalSplit,  // band along a diagonal
    ZoomFade,       // new picture grows from the centre while fading in
    QuarterSplit,   // the old picture breaks into four quarters flying apart
};

struct StyleInfo {
    Family family = Family::None;
    int param = 0;      // meaning depends on the family (direction, count, ...)
    QString name;       // human-readable, e.g. "Wipe left to right"
};

// The description of a style; style 0 and numbers outside 1..StyleCount give
// Family::None and an empty name.
StyleInfo styleInfo(int style);

// The frame of `style` at `progress` (clamped to 0..FullProgress). The result
// has the size of `to`; `from` is drawn at the top-left corner when its size
// differs. `background` shows where neither picture covers the area (flips).
// Style 0 and unknown numbers return `from` unchanged.
QImage renderFrame(int style, int progress, const QImage &from, const QImage &to,
                   const QColor &background = Qt::black);

} // namespace picshow
