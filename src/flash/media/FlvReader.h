// Reading FLV files (what NetStream.play streams): the header, the tag list
// with its video packets, and the onMetaData script tag.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace flash {

struct FlvVideoPacket {
    uint32_t timeMs = 0;
    uint8_t codec = 0;   // VideoCodec numbering
    bool keyFrame = false;
    QByteArray data;     // what the decoder takes (FLV's VP6 adjustment byte removed)
    int cropRight = 0, cropBottom = 0; // VP6: pixels to trim from the coded picture
};

struct FlvFile {
    bool hasAudio = false, hasVideo = false; // as the header says
    std::vector<FlvVideoPacket> video;       // in file order
    uint32_t lastTimeMs = 0;                 // the latest timestamp of any tag
    // The onMetaData object: names to doubles, bools, strings, lists
    // (QVariantList) and objects (QVariantMap); invalid when there is none.
    QVariant metaData;
};

// False when the data is not an FLV file. A file cut short or damaged later
// gives the tags before the damage.
bool readFlv(const QByteArray &bytes, FlvFile &out, QString *error = nullptr);

// One AMF0 value from data at pos (advanced past it); false when damaged.
// Nesting is limited, so hostile data cannot exhaust the stack.
bool readAmf0(const QByteArray &data, qsizetype &pos, QVariant &out, int depth = 0);

} // namespace flash
