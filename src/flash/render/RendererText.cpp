// How the renderer draws text: static text records, and edit text fields
// laid out with the movie's fonts or the device fonts.
#include "RendererImpl.h"

namespace flash {

void Renderer::Impl::drawStaticText(const RenderCommand &cmd)
{
    if (!cmd.staticText)
        return;
    const StaticTextDef &text = *cmd.staticText;
    const Matrix base = stageToDevice * cmd.matrix * text.matrix;
    const FontDef *font = nullptr;
    Rgba color{0, 0, 0, 255};
    double x = 0, y = 0;
    uint16_t height = 0;
    for (const TextRecord &rec : text.records) {
        if (rec.fontId) {
            font = nullptr;
            if (movie) {
                const CharacterDef *ch = movie->character(*rec.fontId);
                if (ch && ch->font)
                    font = ch->font.get();
            }
            height = rec.height;
        }
        if (rec.color)
            color = *rec.color;
        if (rec.xOffset)
            x = *rec.xOffset;
        if (rec.yOffset)
            y = *rec.yOffset;
        for (const GlyphEntry &ge : rec.glyphs) {
            if (font && font->emSquare > 0) {
                if (ShapeEntry *glyph = glyphEntry(font, ge.index)) {
                    const double s = height / font->emSquare;
                    drawEntry(*glyph, base * translation(x, y) * scaling(s, s),
                              cmd.colorTransform, &color);
                }
            }
            x += ge.advance;
        }
    }
}

const FontDef *Renderer::Impl::fontOf(const EditTextDef &et) const
{
    return editTextFont(movie, et);
}

// ---------------------------------------------------------------------- edit text

void Renderer::Impl::layoutOutlineText(const EditTextDef &et, const FontDef &font,
                                       const QString &text, const Matrix &full, Rgba color,
                                       const ColorTransform &cx)
{
    const double scale = et.fontHeight / font.emSquare;
    std::unordered_map<uint32_t, uint32_t> glyphOf;
    for (size_t i = 0; i < font.codes.size(); ++i)
        glyphOf.emplace(font.codes[i], uint32_t(i));
    auto advanceOf = [&](uint32_t g) -> double {
        // Advances are read as unsigned: a wide glyph of 40000 units is
        // wide, not negative. Each is cut to whole twips, as the reference
        // lays text out in twips, so a run of glyphs drifts from the exact
        // sum and the next glyph can start part-way into a pixel.
        if (g < font.advances.size())
            return std::trunc(double(uint16_t(font.advances[g])) * et.fontHeight / font.emSquare);
        return et.fontHeight * 0.5;
    };
    const double left = et.bounds.xMin + 40 + et.leftMargin;
    const double width = et.bounds.width() - 80 - et.leftMargin - et.rightMargin;
    const double ascent = font.ascent > 0 ? font.ascent * scale : et.fontHeight * 0.8;
    const double descent = font.descent > 0 ? font.descent * scale : et.fontHeight * 0.2;
    double baseline = et.bounds.yMin + 40 + ascent;

    struct Item { uint32_t glyph; double x; };
    auto emitLine = [&](const std::vector<Item> &items, double lineWidth, double indent) {
        double offset = indent;
        const double room = width - indent - lineWidth;
        if (et.align == 1)
            offset += room;
        else if (et.align == 2)
            offset += room / 2;
        for (const Item &it : items) {
            if (ShapeEntry *e = glyphEntry(&font, it.glyph))
                drawEntry(*e, full * translation(left + offset + it.x, baseline) * scaling(scale, scale),
                          cx, &color);
        }
        baseline += ascent + descent + et.leading;
    };

    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList paragraphs = et.multiline ? normalized.split(QLatin1Char('\r'))
                                                : QStringList{normalized.split(QLatin1Char('\r')).join(QLatin1Char(' '))};
    for (const QString &para : paragraphs) {
        std::vector<Item> line;
        double x = 0, lastBreakX = 0;
        size_t lastBreakItem = 0;
        // A negative indent reaches into the left margin, never past it.
        double indent = std::max(et.indent, -int(et.leftMargin));
        for (QChar ch : para) {
            auto it = glyphOf.find(ch.unicode());
            const bool space = ch.isSpace();
            const double adv = it != glyphOf.end() ? advanceOf(it->second) : (space ? et.fontHeight * 0.3 : 0);
            if (et.wordWrap && !space && x + adv > width - indent && lastBreakItem > 0) {
                // Carry the last word to a new line.
                std::vector<Item> rest(line.begin() + long(lastBreakItem), line.end());
                line.resize(lastBreakItem);
                emitLine(line, lastBreakX, indent);
                indent = 0;
                for (Item &r : rest)
                    r.x -= lastBreakX;
                x -= lastBreakX;
                line = std::move(rest);
                lastBreakItem = 0;
                lastBreakX = 0;
                // fall through to add ch
            }
            if (it != glyphOf.end())
                line.push_back({it->second, x});
            x += adv;
            if (space) {
                lastBreakItem = line.size();
                lastBreakX = x;
            }
        }
        emitLine(line, x, indent);
    }
}

void Renderer::Impl::fillDevicePolygon(const QPointF *pts, int n, Rgba color, const ColorTransform &cx)
{
    const uint32_t c = premultiply(applyColorTransform(color, cx));
    if ((c >> 24) == 0)
        return;
    std::vector<FlatEdge> edges;
    for (int i = 0; i < n; ++i) {
        const QPointF &a = pts[i], &b = pts[(i + 1) % n];
        edges.push_back({float(a.x()), float(a.y()), float(b.x()), float(b.y())});
    }
    painter.setSolid(c);
    rasterize(edges, edgeBounds(edges, QRectF()), 0, 0, FillRule::NonZero);
}

void Renderer::Impl::drawRect(const RenderCommand &cmd)
{
    if (skipping || cmd.rect.xMax <= cmd.rect.xMin || cmd.rect.yMax <= cmd.rect.yMin)
        return;
    const Matrix full = stageToDevice * cmd.matrix;
    const Rect &r = cmd.rect;
    if (full.b == 0 && full.c == 0) {
        // Unrotated, the rectangle covers whole pixels, as a cached bitmap's
        // background and a scroll window do.
        const double x0 = full.a * r.xMin + full.tx, x1 = full.a * r.xMax + full.tx;
        const double y0 = full.d * r.yMin + full.ty, y1 = full.d * r.yMax + full.ty;
        const double l = std::round(std::min(x0, x1)), rr = std::round(std::max(x0, x1));
        const double t = std::round(std::min(y0, y1)), b = std::round(std::max(y0, y1));
        if (rr <= l || b <= t)
            return;
        const QPointF pts[4] = {{l, t}, {rr, t}, {rr, b}, {l, b}};
        fillDevicePolygon(pts, 4, cmd.color, cmd.colorTransform);
        return;
    }
    const double xs[4] = {double(r.xMin), double(r.xMax), double(r.xMax), double(r.xMin)};
    const double ys[4] = {double(r.yMin), double(r.yMin), double(r.yMax), double(r.yMax)};
    QPointF corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = QPointF(full.a * xs[i] + full.c * ys[i] + full.tx, full.b * xs[i] + full.d * ys[i] + full.ty);
    fillDevicePolygon(corners, 4, cmd.color, cmd.colorTransform);
}

void Renderer::Impl::drawEditFrame(const RenderCommand &cmd, const Matrix &full)
{
    const EditTextDef &et = *cmd.editText;
    const bool border = cmd.editBorder.value_or(et.border);
    const bool background = cmd.editBackground.value_or(et.border);
    if (!border && !background)
        return;
    const ColorTransform &cx = cmd.colorTransform;
    // A rotation or shear that moves no corner by half a pixel or more from
    // where the unrotated frame has it still draws the crisp unrotated frame.
    const bool nearlyUpright = std::abs(full.b) * et.bounds.width() < 0.5 &&
                               std::abs(full.c) * et.bounds.height() < 0.5;
    if (nearlyUpright) {
        // Unrotated, the frame sits on whole pixels: the background fills
        // the bounds, the border is a one-pixel line on the bounds' left and
        // top pixels and just outside their right and bottom, the corner
        // pixel at bottom right left out, as the reference draws it. Each
        // side sits where the middle of that side is.
        const double midX = (et.bounds.xMin + et.bounds.xMax) / 2.0;
        const double midY = (et.bounds.yMin + et.bounds.yMax) / 2.0;
        const double x0 = full.a * et.bounds.xMin + full.c * midY + full.tx;
        const double x1 = full.a * et.bounds.xMax + full.c * midY + full.tx;
        const double y0 = full.b * midX + full.d * et.bounds.yMin + full.ty;
        const double y1 = full.b * midX + full.d * et.bounds.yMax + full.ty;
        // The origin goes to the nearest pixel, halves downwards (a field at
        // 10.5 pixels begins at pixel 10), and the size is rounded on its
        // own, so a field keeps its width wherever it sits.
        auto snap = [](double v) { return std::ceil(v - 0.5 - 1e-6); };
        const double l = snap(std::min(x0, x1)), r = l + std::round(std::abs(x1 - x0));
        const double t = snap(std::min(y0, y1)), b = t + std::round(std::abs(y1 - y0));
        auto rect = [&](double rl, double rt, double rr, double rb, Rgba color) {
            if (rr <= rl || rb <= rt)
                return;
            const QPointF pts[4] = {{rl, rt}, {rr, rt}, {rr, rb}, {rl, rb}};
            fillDevicePolygon(pts, 4, color, cx);
        };
        if (background)
            rect(l, t, r, b, cmd.editBackgroundColor);
        if (border) {
            rect(l, t, r + 1, t + 1, cmd.editBorderColor);     // top
            rect(l, t + 1, l + 1, b + 1, cmd.editBorderColor); // left
            rect(r, t + 1, r + 1, b, cmd.editBorderColor);     // right
            rect(l + 1, b, r, b + 1, cmd.editBorderColor);     // bottom
        }
        return;
    }
    // Rotated or sheared: the bounds' parallelogram, and a one-pixel line
    // along each of its sides.
    const double xs[4] = {double(et.bounds.xMin), double(et.bounds.xMax), double(et.bounds.xMax), double(et.bounds.xMin)};
    const double ys[4] = {double(et.bounds.yMin), double(et.bounds.yMin), double(et.bounds.yMax), double(et.bounds.yMax)};
    QPointF corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = QPointF(full.a * xs[i] + full.c * ys[i] + full.tx, full.b * xs[i] + full.d * ys[i] + full.ty);
    if (background)
        fillDevicePolygon(corners, 4, cmd.editBackgroundColor, cx);
    if (border) {
        for (int i = 0; i < 4; ++i) {
            const QPointF a = corners[i], b = corners[(i + 1) % 4];
            const QPointF d = b - a;
            const double len = std::hypot(d.x(), d.y());
            if (len <= 0)
                continue;
            const QPointF nrm(-d.y() / len * 0.5, d.x() / len * 0.5);
            const QPointF pts[4] = {a - nrm, b - nrm, b + nrm, a + nrm};
            fillDevicePolygon(pts, 4, cmd.editBorderColor, cx);
        }
    }
}

// Where a field's glyphs can reach, in its own twips: its box, widened on
// both sides by what the widest line needs beyond the room (alignment may
// push it either way) and lengthened by the lines below the box, with a
// font height all round for glyphs that reach past their advance.
QRectF Renderer::Impl::textReach(const EditTextDef &et, const QString &text) const
{
    const TextLines lines = measureEditText(movie, et, text);
    const double room = et.bounds.width() - 80 - et.leftMargin - et.rightMargin;
    const double wide = std::max(0.0, lines.width - room) + et.fontHeight;
    const double deep = std::max(0.0, lines.height + 80 - et.bounds.height()) + et.fontHeight;
    return QRectF(et.bounds.xMin - wide, et.bounds.yMin - et.fontHeight, et.bounds.width() + 2 * wide,
                  et.bounds.height() + et.fontHeight + deep);
}

void Renderer::Impl::drawEditText(const RenderCommand &cmd)
{
    if (!cmd.editText || skipping)
        return;
    const EditTextDef &et = *cmd.editText;
    const Matrix full = stageToDevice * cmd.matrix;
    const QRectF devBounds = toQTransform(full).mapRect(
        QRectF(et.bounds.xMin, et.bounds.yMin, et.bounds.width(), et.bounds.height()));
    drawEditFrame(cmd, full);
    const FontDef *font = fontOf(et);
    Rgba color = et.color.value_or(Rgba{0, 0, 0, 255});
    // The field gives its text plain: HTML was read when it was set.
    QString text = cmd.text;
    if (et.password)
        text = QString(text.size(), QLatin1Char('*'));
    // A field that masks covers with its glyphs wherever they reach: the
    // reference does not cut them at the field's box there, so text longer
    // than the field still uncovers what it masks.
    const bool asMask = surface.mask != nullptr;
    const QRectF reach = asMask ? toQTransform(full).mapRect(textReach(et, text)) : devBounds;
    const QRect area = pixelBounds(reach, 0, 0, drawLimit());
    if (area.isEmpty())
        return;

    // The field is drawn into a scratch image first, then composited through
    // its bounds like a bitmap: that clips it, and masks and layers apply.
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    const Matrix toScratch = translation(-area.left(), -area.top()) * full;
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, quality != Quality::Low);
        p.setRenderHint(QPainter::TextAntialiasing, quality != Quality::Low);
        p.setTransform(toQTransform(toScratch));
        const QRectF r(et.bounds.xMin, et.bounds.yMin, et.bounds.width(), et.bounds.height());
        if (!(font && et.useOutlines && !font->glyphs.empty())) {
            QFont qf(deviceFontFamily(font ? font->name : et.fontClass));
            qf.setPixelSize(std::max<int>(1, et.fontHeight));
            if (font) {
                qf.setBold(font->bold);
                qf.setItalic(font->italic);
            }
            p.setFont(qf);
            p.setPen(toQColor(applyColorTransform(color, cmd.colorTransform)));
            if (!asMask)
                p.setClipRect(r);
            const double left = et.bounds.xMin + 40 + et.leftMargin;
            const double width = std::max(1.0, double(et.bounds.width() - 80 - et.leftMargin - et.rightMargin));
            double y = et.bounds.yMin + 40;
            QString normalized = text;
            normalized.replace(QLatin1String("\r\n"), QLatin1String("\r"));
            normalized.replace(QLatin1Char('\n'), QLatin1Char('\r'));
            const QStringList paragraphs =
                et.multiline ? normalized.split(QLatin1Char('\r'))
                             : QStringList{normalized.split(QLatin1Char('\r')).join(QLatin1Char(' '))};
            QTextOption opt;
            opt.setWrapMode(et.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
            switch (et.align) {
            case 1: opt.setAlignment(Qt::AlignRight); break;
            case 2: opt.setAlignment(Qt::AlignHCenter); break;
            case 3: opt.setAlignment(Qt::AlignJustify); break;
            default: opt.setAlignment(Qt::AlignLeft); break;
            }
            for (const QString &para : paragraphs) {
                QTextLayout layout(para, qf);
                layout.setTextOption(opt);
                layout.beginLayout();
                bool first = true;
                double ly = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    const double indent = first ? std::max(et.indent, -int(et.leftMargin)) : 0;
                    line.setLineWidth(std::max(1.0, width - indent));
                    line.setPosition(QPointF(indent, ly));
                    ly += line.height() + et.leading;
                    first = false;
                }
                layout.endLayout();
                layout.draw(&p, QPointF(left, y));
                y += std::max(ly, QFontMetricsF(qf).height() + et.leading);
            }
        }
    }
    if (font && et.useOutlines && !font->glyphs.empty()) {
        // Outline glyphs go through our own rasterizer into the scratch image.
        const Surface savedSurface = surface;
        const uint8_t *savedClip = clip;
        const QRect savedClipBounds = clipBounds;
        const QRect savedDevice = deviceRect;
        const QRect savedBand = band;
        QRect scratchDirty;
        surface = Surface{&scratch, nullptr, &scratchDirty};
        clip = nullptr;
        deviceRect = QRect(QPoint(0, 0), area.size());
        band = deviceRect;
        layoutOutlineText(et, *font, text, toScratch, color, cmd.colorTransform);
        surface = savedSurface;
        clip = savedClip;
        clipBounds = savedClipBounds;
        deviceRect = savedDevice;
        band = savedBand;
    }
    if (asMask) {
        // In a mask the field covers with its glyphs, not with its box.
        std::vector<uint8_t> &mask = *surface.mask;
        const int w = deviceRect.width();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uint32_t *src = reinterpret_cast<const uint32_t *>(scratch.constScanLine(y - area.top()));
            uint8_t *m = mask.data() + size_t(y) * size_t(w);
            const uint8_t *c = clip ? clip + size_t(y) * size_t(w) : nullptr;
            for (int x = area.left(); x <= area.right(); ++x) {
                uint32_t a = src[x - area.left()] >> 24;
                if (c)
                    a = (a * c[x] + 127) / 255;
                m[x] = uint8_t(m[x] + (a * (255u - m[x]) + 127) / 255);
            }
        }
        if (surface.dirty)
            *surface.dirty = surface.dirty->united(area);
        return;
    }
    drawImageThrough(&scratch, et.bounds, full, translation(-area.left(), -area.top()), false,
                     false, ColorTransform());
}

} // namespace flash
