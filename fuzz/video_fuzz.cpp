// libFuzzer entry for the video decoders and the FLV reader: every input must
// decode or be refused without crashing. The first byte picks the codec and
// the deblocking mode; the rest is a run of frames, each behind a 16-bit
// big-endian length. The whole input is also read as an FLV file, whose
// packets go through the decoder of their codec.
#include "FlvReader.h"
#include "VideoDecoder.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    flash::FlvFile flv;
    if (flash::readFlv(bytes, flv)) {
        std::map<uint8_t, std::unique_ptr<flash::VideoDecoder>> decoders;
        for (const flash::FlvVideoPacket &p : flv.video) {
            if (!flash::isSupportedVideoCodec(p.codec))
                continue;
            auto &d = decoders[p.codec];
            if (!d)
                d = std::make_unique<flash::VideoDecoder>(p.codec);
            d->decode(p.data, p.cropRight, p.cropBottom);
        }
    }
    if (size < 1)
        return 0;
    const uint8_t codec = uint8_t(2 + data[0] % 5);
    flash::VideoDecoder decoder(codec, uint8_t(data[0] >> 5));
    size_t pos = 1;
    while (pos + 2 <= size) {
        const size_t n = std::min(size - pos - 2, size_t(data[pos]) << 8 | data[pos + 1]);
        const QByteArray frame(reinterpret_cast<const char *>(data) + pos + 2, qsizetype(n));
        if (flash::isVideoKeyFrame(codec, frame))
            decoder.reset();
        decoder.decode(frame);
        pos += 2 + n;
    }
    return 0;
}
