// swfcorpus CORPUS_DIR --swfrender PATH [--baseline FILE] [--write-baseline FILE]
//           [--jobs N] [--timeout SECONDS] [--work DIR] [--filter TEXT] [--verbose]
//
// Runs every movie of the conformance corpus through swfrender (one process per
// movie, each with a time limit, so a hang or a crash costs one test) and
// compares what it drew and traced with the expected files. Prints the pass
// rate per category and per ActionScript level and the summary figures; fails
// only when a figure falls below the committed baseline.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "TraceCompare.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

// One pixel check of an image comparison: how far a channel value may be off, and how many channel
// values may exceed that before the check fails.
struct Check {
    int tolerance = 0;
    long maxOutliers = 0;
};

// One expected image, named after its file, captured at frame trigger.
struct Comparison {
    QString name;
    int trigger = 0; // 0 = last frame
    std::vector<Check> checks;
};

// One corpus movie: its manifest columns, the settings read from test.toml, and the results finish
// fills in.
struct Test {
    QString dir; // relative to tests/
    QString category, asLevel;
    bool filtersOrBlend = false, video = false;
    bool scriptSet = false; // past the first set (see kFirstSetTests)
    int frames = 1;
    QString quality = QStringLiteral("high");
    int viewportW = 0, viewportH = 0;
    std::vector<Comparison> comparisons;
    corpus::Approximations approximations; // numbers the trace may differ in
    // results
    bool pass = false, strictPass = false, ran = false;
    bool approximate = false; // the trace matched only within its tolerance
    QString detail;
};

// An unreadable or missing file reads as empty, so a missing test.toml or output.txt behaves like
// an empty one.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The few TOML forms the corpus uses: [image_comparisons.NAME],
// [[image_comparisons.NAME.checks]], tolerance/max_outliers/trigger keys and
// dotted image_comparisons."NAME".trigger keys, and the [approximations] table.
void readToml(const QString &text, Test &t, std::map<QString, Comparison> &comps)
{
    // Group 2 is a quoted name, group 3 a bare one and group 4 a .checks suffix.
    // [[image_comparisons.output.checks]] sets current to output and appends a new Check.
    static const QRegularExpression table(
        QStringLiteral(R"re(^\[(\[)?\s*image_comparisons\.(?:"([^"]+)"|([^".\]]+))(\.checks)?\s*\]\]?\s*$)re"));
    // Sets a comparison's setting without a table header; only the trigger key is used.
    static const QRegularExpression dotted(
        QStringLiteral(R"re(^image_comparisons\.(?:"([^"]+)"|([^".]+))\.(\w+)\s*=\s*(\S+))re"));
    static const QRegularExpression kv(QStringLiteral(R"(^(\w+)\s*=\s*(.+)$)"));
    // Width and height are read from the inline table and must appear in that order.
    static const QRegularExpression viewport(QStringLiteral(R"(width\s*=\s*(\d+).*height\s*=\s*(\d+))"));
    QString current;
    // current is the comparison being read, empty outside one; otherTable marks any other table;
    // inApproximations routes keys to the test's tolerances.
    bool inChecks = false, otherTable = false, inApproximations = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (auto m = table.match(line); m.hasMatch()) {
            current = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
            comps[current].name = current;
            inChecks = !m.captured(4).isEmpty();
            // Each checks header starts a fresh Check, so several blocks each keep their own
            // tolerance and outlier limit.
            if (inChecks)
                comps[current].checks.push_back({});
            otherTable = false;
            continue;
        }
        // Any other table header ends the current comparison; only [approximations] turns the
        // tolerance mode on.
        if (line.startsWith(QLatin1Char('['))) {
            current.clear();
            otherTable = true;
            inApproximations = line == QLatin1String("[approximations]");
            continue;
        }
        if (auto m = dotted.match(line); m.hasMatch()) {
            const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            Comparison &c = comps[name];
            c.name = name;
            if (m.captured(3) == QLatin1String("trigger"))
                c.trigger = m.captured(4).toInt();
            continue;
        }
        auto m = kv.match(line);
        // Lines that are not key = value, such as multi-line continuations, are ignored.
        if (!m.hasMatch())
            continue;
        const QString key = m.captured(1), value = m.captured(2).trimmed();
        if (inApproximations) {
            if (!t.approximations.readKey(key, value))
                std::fprintf(stderr, "%s: [approximations] %s not understood\n", qPrintable(t.dir), qPrintable(key));
            continue;
        }
        if (key == QLatin1String("viewport_dimensions")) {
            if (auto v = viewport.match(value); v.hasMatch()) {
                t.viewportW = v.captured(1).toInt();
                t.viewportH = v.captured(2).toInt();
            }
            continue;
        }
        if (key == QLatin1String("with_renderer")) {
            // Only the quality name inside the inline table is taken; without it the default high
            // stays.
            static const QRegularExpression q(QStringLiteral(R"(quality\s*=\s*"(\w+)\")"));
            if (auto v = q.match(value); v.hasMatch())
                t.quality = v.captured(1);
            continue;
        }
        // The frame count counts only at the top level, before any table header.
        if ((key == QLatin1String("num_frames") || key == QLatin1String("num_ticks")) && current.isEmpty() && !otherTable) {
            t.frames = value.toInt();
            continue;
        }
        if (current.isEmpty())
            continue;
        Comparison &c = comps[current];
        // A key written under [image_comparisons.NAME] itself gets a single Check to land in,
        // created on first use.
        if (!inChecks && c.checks.empty())
            c.checks.push_back({});
        Check &check = c.checks.back();
        if (key == QLatin1String("tolerance")) check.tolerance = value.toInt();
        else if (key == QLatin1String("max_outliers")) check.maxOutliers = value.toLong();
        else if (key == QLatin1String("trigger")) c.trigger = value == QLatin1String("\"last_frame\"") ? 0 : value.toInt();
    }
}

// Fraction of pixels with a channel off by more than `tolerance`, and the number
// of channel values off by more than each check's tolerance.
struct Diff {
    // A size mismatch returns these defaults, which fail every test in finish.
    bool sizeOk = false;
    double wrongFraction = 1;
    bool strict = false;
};

Diff compare(const QImage &actualIn, const QImage &expectedIn, const std::vector<Check> &checks)
{
    Diff d;
    if (actualIn.size() != expectedIn.size())
        return d;
    d.sizeOk = true;
    // Both as straight RGBA: the expected files are unpremultiplied PNGs.
    const QImage a = actualIn.convertToFormat(QImage::Format_RGBA8888);
    const QImage e = expectedIn.convertToFormat(QImage::Format_RGBA8888);
    // One count per check; each of the four channels is counted separately, so one pixel can add
    // up to four outliers.
    std::vector<long> outliers(checks.size(), 0);
    long wrong = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pe = e.constScanLine(y);
        for (int x = 0; x < a.width() * 4; x += 4) {
            int worst = 0;
            for (int ch = 0; ch < 4; ++ch) {
                const int diff = std::abs(int(pa[x + ch]) - int(pe[x + ch]));
                worst = std::max(worst, diff);
                for (size_t i = 0; i < checks.size(); ++i)
                    if (diff > checks[i].tolerance)
                        ++outliers[i];
            }
            // A pixel counts as wrong when its worst channel is more than 32 off, whatever the
            // checks say.
            if (worst > 32)
                ++wrong;
        }
    }
    // The 64-bit product avoids overflow on large images, and the max of 1 keeps an empty image
    // from dividing by zero.
    d.wrongFraction = double(wrong) / std::max<qint64>(1, qint64(a.width()) * a.height());
    d.strict = true;
    // Strict only when every check stays within its outlier limit.
    for (size_t i = 0; i < checks.size(); ++i)
        if (outliers[i] > checks[i].maxOutliers)
            d.strict = false;
    return d;
}

// CRLF becomes LF and every trailing newline is dropped, so line endings and a final blank line do
// not count as differences.
QString normaliseTrace(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s;
}

struct Tally {
    int total = 0, pass = 0, strict = 0, approximate = 0;
    // Booleans add as 0 or 1.
    void add(const Test &t) { ++total; pass += t.pass; strict += t.strictPass; approximate += t.approximate; }
    // An empty tally reports 100%, so a filter that selects nothing shows no failures.
    double rate() const { return total ? 100.0 * pass / total : 100.0; }
    double strictRate() const { return total ? 100.0 * strict / total : 100.0; }
};

// The corpus lists its first set (visual tests and timeline-only script tests)
// first; the ActionScript script set follows.
constexpr int kFirstSetTests = 147;

bool isRelevantLevel(const QString &level)
{
    // The levels counted as relevant; core further leaves out filters, blend modes and video.
    static const std::set<QString> levels{QStringLiteral("none"), QStringLiteral("timeline"),
                                          QStringLiteral("timeline+"), QStringLiteral("basic"),
                                          QStringLiteral("avm2")};
    return levels.count(level) != 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The caller's platform is kept if set; otherwise images are drawn and read headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString corpus, swfrender, baseline, writeBaseline, workDir, filter;
    int jobs = 2, timeoutSec = 20;
    bool verbose = false;
    // Any argument that is not an option is taken as the corpus folder, the last one winning. An
    // option given last with no value reads as empty, and --jobs or --timeout then becomes 1.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QLatin1String("--swfrender")) swfrender = next();
        else if (a == QLatin1String("--baseline")) baseline = next();
        else if (a == QLatin1String("--write-baseline")) writeBaseline = next();
        else if (a == QLatin1String("--jobs")) jobs = std::max(1, next().toInt());
        else if (a == QLatin1String("--timeout")) timeoutSec = std::max(1, next().toInt());
        else if (a == QLatin1String("--work")) workDir = next();
        else if (a == QLatin1String("--filter")) filter = next();
        else if (a == QLatin1String("--verbose")) verbose = true;
        else corpus = a;
    }
    QTextStream out(stdout);
    // Missing required arguments exit with 2, while a missing corpus below is a skip with status
    // 0.
    if (corpus.isEmpty() || swfrender.isEmpty()) {
        std::fprintf(stderr, "usage: swfcorpus CORPUS_DIR --swfrender PATH [--baseline FILE] "
                             "[--write-baseline FILE] [--jobs N] [--timeout S] [--work DIR] "
                             "[--filter TEXT] [--verbose]\n");
        return 2;
    }
    const QString manifestPath = corpus + QStringLiteral("/manifest.tsv");
    if (!QFileInfo::exists(manifestPath)) {
        out << "corpus not found at " << corpus << ": skipped\n";
        return 0;
    }

    // ---- the manifest: one row per movie file; a test is its test.swf row.
    std::vector<Test> tests;
    {
        const QStringList lines = readText(manifestPath).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            return 2;
        const QStringList header = lines[0].split(QLatin1Char('\t'));
        auto col = [&](const char *name) { return header.indexOf(QLatin1String(name)); };
        const int cDir = col("test_dir"), cFile = col("swf_file"), cCat = col("category"),
                  cLevel = col("as_level"), cFilters = col("placeobject3_filters_or_blend"),
                  cVideo = col("video");
        std::set<QString> seen;
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(QLatin1Char('\t'));
            // Rows shorter than the header, other movie files and a test folder seen before are
            // skipped; insert's second is false for a repeat.
            if (f.size() < header.size() || f[cFile] != QLatin1String("test.swf") || !seen.insert(f[cDir]).second)
                continue;
            // The position is counted before the filter is applied, so filtering never moves a
            // test between sets: the 148th distinct folder is the first of the script set.
            const bool scriptSet = int(seen.size()) > kFirstSetTests;
            if (!filter.isEmpty() && !f[cDir].contains(filter))
                continue;
            const QString dir = corpus + QStringLiteral("/tests/") + f[cDir];
            // Tests that need mouse or keyboard input, and those whose expected
            // output holds the reference runner's own log, measure nothing of ours.
            if (QFileInfo::exists(dir + QStringLiteral("/input.json")))
                continue;
            if (readText(dir + QStringLiteral("/output.txt")).contains(QLatin1String("Navigator::fetch")))
                continue;
            Test t;
            t.dir = f[cDir];
            t.scriptSet = scriptSet;
            t.category = f[cCat];
            t.asLevel = f[cLevel];
            t.filtersOrBlend = f[cFilters] == QLatin1String("y");
            t.video = f[cVideo] == QLatin1String("y");
            std::map<QString, Comparison> comps;
            readToml(readText(dir + QStringLiteral("/test.toml")), t, comps);
            // A comparison that got no checks gets one with tolerance 0 and no outliers allowed.
            // Only comparisons whose expected image exists are kept, in name order because comps
            // is a map.
            for (auto &[name, c] : comps) {
                if (c.checks.empty())
                    c.checks.push_back({});
                if (QFileInfo::exists(dir + QLatin1Char('/') + name + QStringLiteral(".expected.png")))
                    t.comparisons.push_back(c);
            }
            tests.push_back(std::move(t));
        }
    }

    QTemporaryDir tmp;
    // With --work the outputs stay for inspection; otherwise they go with tmp at exit.
    const QString work = workDir.isEmpty() ? tmp.path() : workDir;
    QDir().mkpath(work);

    // ---- run them, `jobs` at a time.
    size_t nextTest = 0;
    int running = 0;
    QElapsedTimer clock;
    clock.start();
    // Declared before its body because finish's callers and the process handlers below call it
    // again to refill free slots.
    std::function<void()> startMore;
    auto finish = [&](Test &t, const QString &outDir, bool ok) {
        const QString dir = corpus + QStringLiteral("/tests/") + t.dir;
        t.ran = ok;
        // Trace tests are judged by their text; every other category is judged by its images.
        if (t.category == QLatin1String("trace")) {
            const QString expected = normaliseTrace(readText(dir + QStringLiteral("/output.txt")));
            const QString actual = normaliseTrace(readText(outDir + QStringLiteral("/trace.txt")));
            const corpus::TraceMatch match = corpus::compareTraces(actual, expected, t.approximations);
            // Traces have no strict form, so pass and strictPass are the same.
            t.pass = t.strictPass = ok && match != corpus::TraceMatch::Differs;
            t.approximate = t.pass && match == corpus::TraceMatch::Approximate;
            if (t.approximate)
                t.detail = QStringLiteral("(within the test's tolerance)");
            // A failure message replaces the tolerance note.
            if (!t.pass)
                t.detail = ok ? QStringLiteral("trace differs") : QStringLiteral("did not finish");
        } else {
            // A visual test with no comparison to check fails.
            t.pass = t.strictPass = ok && !t.comparisons.empty();
            for (const Comparison &c : t.comparisons) {
                const QImage actual(outDir + QLatin1Char('/') + c.name + QStringLiteral(".png"));
                const QImage expected(dir + QLatin1Char('/') + c.name + QStringLiteral(".expected.png"));
                const Diff d = compare(actual, expected, c.checks);
                // At most 0.5% of pixels may be wrong: in a 100x100 image 50 wrong pixels pass and
                // 51 fail. strictPass also needs every check's outlier limit kept.
                const bool pass = d.sizeOk && d.wrongFraction <= 0.005;
                if (!pass || verbose)
                    t.detail += QStringLiteral("%1: %2 ").arg(c.name, d.sizeOk
                        ? QStringLiteral("%1% wrong").arg(d.wrongFraction * 100, 0, 'f', 2)
                        : QStringLiteral("size differs"));
                t.pass = t.pass && pass;
                t.strictPass = t.strictPass && pass && d.strict;
            }
            // A run that did not finish replaces any image detail gathered above.
            if (!ok)
                t.detail = QStringLiteral("did not finish");
        }
        if (verbose || !t.pass)
            out << (t.pass ? "PASS " : "FAIL ") << t.dir << (t.detail.isEmpty() ? "" : "  ") << t.detail << "\n";
        out.flush();
    };
    startMore = [&] {
        while (running < jobs && nextTest < tests.size()) {
            const size_t index = nextTest++;
            Test &t = tests[index];
            // Folders are named by index, so no two tests share output even when folder names
            // repeat after filtering.
            const QString outDir = work + QStringLiteral("/%1").arg(index);
            QDir().mkpath(outDir);
            QStringList a{corpus + QStringLiteral("/tests/") + t.dir + QStringLiteral("/test.swf"),
                          QStringLiteral("--frames"), QString::number(t.frames),
                          QStringLiteral("--quality"), t.quality,
                          QStringLiteral("--trace"), outDir + QStringLiteral("/trace.txt")};
            // Recorded traces assume the reference runner's fixed clock and log.
            if (t.category == QLatin1String("trace"))
                a << QStringLiteral("--deterministic");
            if (t.viewportW > 0)
                a << QStringLiteral("--viewport") << QStringLiteral("%1x%2").arg(t.viewportW).arg(t.viewportH);
            for (const Comparison &c : t.comparisons) {
                // trigger 0 means the last frame, and a later trigger is clamped: trigger 5 with 3
                // frames captures frame 3.
                const int k = c.trigger > 0 ? std::min(c.trigger, t.frames) : t.frames;
                a << QStringLiteral("--capture") << QStringLiteral("%1:%2/%3.png").arg(k).arg(outDir, c.name);
            }
            // Parented to the application and freed by deleteLater in whichever handler ends it.
            auto *p = new QProcess(&app);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->setStandardOutputFile(QProcess::nullDevice());
            auto *timer = new QTimer(p);
            timer->setSingleShot(true);
            // The timer is a child of the process and goes with it; a kill ends in finished with a
            // crash exit, so the test counts as not finished.
            QObject::connect(timer, &QTimer::timeout, p, [p] { p->kill(); });
            // index and outDir are captured by value because the loop moves on; tests is only read
            // through its index, and the vector is not resized after the run starts.
            QObject::connect(p, &QProcess::finished, &app, [&, p, index, outDir](int code, QProcess::ExitStatus st) {
                finish(tests[index], outDir, st == QProcess::NormalExit && code == 0);
                p->deleteLater();
                --running;
                startMore();
                if (running == 0 && nextTest >= tests.size())
                    app.quit();
            });
            // Only a failure to start is handled here; other errors also lead to finished, which
            // already frees the slot and would otherwise be counted twice.
            QObject::connect(p, &QProcess::errorOccurred, &app, [&, p, index, outDir](QProcess::ProcessError e) {
                if (e != QProcess::FailedToStart)
                    return;
                finish(tests[index], outDir, false);
                p->deleteLater();
                --running;
                startMore();
                if (running == 0 && nextTest >= tests.size())
                    app.quit();
            });
            ++running;
            p->start(swfrender, a);
            timer->start(timeoutSec * 1000);
        }
    };
    if (!tests.empty()) {
        // Started from the event loop so every process and handler runs inside exec; the last
        // handler to finish quits it.
        QTimer::singleShot(0, &app, startMore);
        app.exec();
    }

    // ---- report
    std::map<QString, Tally> byCategory, byLevel;
    Tally core, relevant, full, firstSet, scriptSet;
    for (const Test &t : tests) {
        (t.scriptSet ? scriptSet : firstSet).add(t);
        byCategory[t.category].add(t);
        byLevel[t.category + QLatin1Char('/') + t.asLevel].add(t);
        full.add(t);
        if (isRelevantLevel(t.asLevel)) {
            relevant.add(t);
            if (!t.filtersOrBlend && !t.video)
                core.add(t);
        }
    }
    auto line = [&](const QString &name, const Tally &s) {
        // The name is left-aligned in 22 columns, the rates shown with one decimal.
        out << QStringLiteral("%1 %2/%3 = %4% (strict %5/%3 = %6%)\n")
                   .arg(name, -22).arg(s.pass).arg(s.total).arg(s.rate(), 0, 'f', 1)
                   .arg(s.strict).arg(s.strictRate(), 0, 'f', 1);
    };
    out << "\nby category\n";
    for (const auto &[k, s] : byCategory) line(QStringLiteral("  ") + k, s);
    out << "by category/as_level\n";
    for (const auto &[k, s] : byLevel) line(QStringLiteral("  ") + k, s);
    out << "summary\n";
    line(QStringLiteral("relevant"), relevant);
    line(QStringLiteral("full"), full);
    out << QStringLiteral("core %1%\n").arg(core.rate(), 0, 'f', 1);
    line(QStringLiteral("core"), core);
    line(QStringLiteral("first set"), firstSet);
    line(QStringLiteral("script set"), scriptSet);
    out << QStringLiteral("%1 trace tests passed only within the tolerance their [approximations] allow "
                          "(%2 in the script set)\n").arg(full.approximate).arg(scriptSet.approximate);
    out << QStringLiteral("(%1 tests in %2 s)\n").arg(tests.size()).arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();

    // Only these three figures are written to or checked against a baseline.
    const std::map<QString, double> figures{{QStringLiteral("core"), core.rate()},
                                            {QStringLiteral("relevant"), relevant.rate()},
                                            {QStringLiteral("full"), full.rate()}};
    if (!writeBaseline.isEmpty()) {
        QFile f(writeBaseline);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream s(&f);
            s << "# Pass rates (percent) the corpus run must not fall below.\n";
            for (const auto &[k, v] : figures)
                s << k << ' ' << QString::number(std::floor(v * 10) / 10, 'f', 1) << '\n';
        }
    }
    int status = 0;
    // A filtered run measures a subset, so its rates are not held to the baseline.
    if (!baseline.isEmpty() && filter.isEmpty()) {
        for (const QString &l : readText(baseline).split(QLatin1Char('\n'))) {
            const QStringList parts = l.simplified().split(QLatin1Char(' '));
            // Comment lines, lines not of two words and unknown figure names are skipped.
            if (parts.size() != 2 || l.startsWith(QLatin1Char('#')) || !figures.count(parts[0]))
                continue;
            const double floor = parts[1].toDouble();
            // The small slack keeps a rate equal to the baseline from counting as a regression
            // through floating-point rounding.
            if (figures.at(parts[0]) + 1e-9 < floor) {
                out << QStringLiteral("REGRESSION: %1 %2% is below the baseline %3%\n")
                           .arg(parts[0]).arg(figures.at(parts[0]), 0, 'f', 1).arg(floor, 0, 'f', 1);
                status = 1;
            }
        }
    }
    // 1 when any figure fell below its baseline, otherwise 0.
    return status;
}
