// libFuzzer entry for the ActionScript 1/2 interpreter: the input is an
// action block (the first byte picks the SWF version, 5 to 10, which changes
// case rules and built-ins). It runs against the test suite's fake host (a
// root with two nested clips) under a small action budget: as a frame script
// of the root, then of a nested clip, then the timers it set and an
// onEnterFrame it defined. Besides not crashing, no block may outlast its
// budget (libFuzzer's -timeout) or exhaust memory (-rss_limit_mb). Whole
// movies with the player's own display list go through play_fuzz.
#include "Avm1Fakes.h"
#include "Avm1Interpreter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = 5 + data[0] % 6;
    const QByteArray code(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    avm1test::FakeHost host(version);
    avm1test::FakeClip *mc = host.root.add(QStringLiteral("mc"));
    mc->add(QStringLiteral("inner"));
    flash::avm1::Interpreter in(host);
    in.setActionLimit(50000);
    in.beginFrame();
    in.run(code, &host.root);
    in.run(code, mc);
    host.now += 1000;
    in.runTimers();
    in.callMethod(&host.root, QStringLiteral("onEnterFrame"));
    in.collectGarbage();
    return 0;
}
