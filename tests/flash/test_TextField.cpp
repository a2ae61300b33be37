// The script side of text fields: the members scripts read and set, text
// bound to variables, and the HTML fields take and give back.
#include "Avm1Asm.h"
#include "HtmlText.h"
#include "Player.h"
#include "SwfBuilder.h"
#include "SwfParser.h"

#include <gtest/gtest.h>

using namespace flash;
using namespace avm1test;

namespace {

// Runs one frame of the script in a movie of the version; returns its trace lines.
QStringList traceOf(const Asm &script, int version = 8)
{
    Player p;
    p.loadMovie(flash::testing::scriptMovie(script.bytes(), uint8_t(version), Rect{0, 2000, 0, 2000}));
    p.tick();
    return p.traceLines();
}

// var t = this.createTextField("t", 1, 0, 0, 100, 20), kept in register 1.
Asm &newField(Asm &a)
{
    a.push({20, 100, 0, 0, 1, "t", 6, "this"}).act(op::GetVariable).push({"createTextField"})
        .act(op::CallMethod).act(op::Pop);
    return a.push({"t"}).act(op::GetVariable).storeRegister(1).act(op::Pop);
}

} // namespace

TEST(HtmlText, PlainTextOfHtml)
{
    struct Case { const char *html; bool condense; const char *plain; };
    const Case cases[] = {
        {"a<br>b", false, "a\rb"},
        {"<br>first line empty", false, "\rfirst line empty"},
        {"<p>a</p><p>b</p>", false, "a\rb"},
        {"<P ALIGN=\"LEFT\"><FONT SIZE=\"12\">x</FONT></P>", false, "x"},
        {"&lt;b&gt; &amp; &quot;&#65;&#x42;", false, "<b> & \"AB"},
        {"&unknown; &", false, "&unknown; &"},
        {"a\nb\r\nc", false, "a\rb\rc"},
        {"a \n\t b<br>c", true, "a b\rc"},
        {"<b>bold</b> <i>it</i>", false, "bold it"},
        {"cut <b", false, "cut "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainOfHtml(QString::fromUtf8(c.html), c.condense), QString::fromUtf8(c.plain)) << c.html;
}

// Each member is set, then read back: what the field keeps of a value.
TEST(TextFieldMembers, ReadBackWhatWasSet)
{
    struct Case { const char *member; PushItem value; const char *read; };
    const Case cases[] = {
        {"maxChars", 12, "12"},        {"maxChars", 0, "null"},
        {"autoSize", true, "left"},    {"autoSize", "center", "center"},
        {"autoSize", "bogus", "none"}, {"type", "input", "input"},
        {"type", "bogus", "input"},    {"type", "dynamic", "dynamic"},
        {"restrict", "a-z", "a-z"},    {"restrict", null(), "null"},
        {"html", 1, "true"},           {"password", true, "true"},
        {"selectable", false, "false"}, {"condenseWhite", true, "true"},
        {"borderColor", -1, "16777215"}, {"variable", "v", "v"},
        {"variable", null(), "null"},  {"tabIndex", 3, "3"},
    };
    Asm a;
    newField(a);
    QStringList expected;
    for (const Case &c : cases) {
        a.push({reg(1), c.member, c.value}).act(op::SetMember);
        a.push({reg(1), c.member}).act(op::GetMember).trace();
        expected << QString::fromUtf8(c.read);
    }
    EXPECT_EQ(traceOf(a), expected);
}

TEST(TextFieldMembers, DefaultsOfANewField)
{
    const char *members[] = {"maxChars", "autoSize", "type", "restrict", "variable", "html",
                             "selectable", "length", "text", "htmlText"};
    Asm a;
    newField(a);
    for (const char *m : members)
        a.push({reg(1), m}).act(op::GetMember).trace();
    EXPECT_EQ(traceOf(a), (QStringList{"null", "none", "dynamic", "null", "null", "false", "true", "0", "", ""}));
}

// Line ends become carriage returns; replaceText edits a clamped range;
// an HTML field gives its text back as paragraphs with the field's format.
TEST(TextFieldMembers, TextEditsAndHtmlOut)
{
    Asm a;
    newField(a);
    a.push({reg(1), "text", "a\nb\r\nc"}).act(op::SetMember);
    a.push({reg(1), "text"}).act(op::GetMember).push({"a\rb\rc"}).act(op::StrictEquals).trace();
    a.push({reg(1), "length"}).act(op::GetMember).trace();
    a.push({"XY", 99, 1, 3, reg(1), "replaceText"}).act(op::CallMethod).act(op::Pop);
    a.push({reg(1), "text"}).act(op::GetMember).trace();
    a.push({reg(1), "html", true}).act(op::SetMember);
    a.push({reg(1), "htmlText", "<p>1 &lt; 2</p><p>x</p>"}).act(op::SetMember);
    a.push({reg(1), "text"}).act(op::GetMember).trace();
    a.push({reg(1), "htmlText"}).act(op::GetMember).trace();
    const QString para = QStringLiteral("<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" "
                                        "COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">%1</FONT></P>");
    EXPECT_EQ(traceOf(a), (QStringList{"true", "5", "aXY", "1 < 2\rx",
                                       para.arg(QStringLiteral("1 &lt; 2")) + para.arg(QStringLiteral("x"))}));
}

// A bound field shows its variable, and new text goes to the variable; a
// variable without a value takes the field's own text when bound.
TEST(TextFieldMembers, VariableBindingBothWays)
{
    Asm a;
    newField(a);
    a.push({reg(1), "text", "own"}).act(op::SetMember);
    a.push({reg(1), "variable", "w"}).act(op::SetMember);
    a.push({"w"}).act(op::GetVariable).trace();
    a.push({reg(1), "variable", "v"}).act(op::SetMember);
    a.push({"v", "one"}).act(op::SetVariable);
    a.push({reg(1), "text"}).act(op::GetMember).trace();
    a.push({reg(1), "text", "two"}).act(op::SetMember);
    a.push({"v"}).act(op::GetVariable).trace();
    EXPECT_EQ(traceOf(a), (QStringList{"own", "one", "two"}));
}

// A TextFormat member is set, then read back: what it keeps of a value.
TEST(TextFormatMembers, AssignedValuesAreConverted)
{
    struct Case { const char *member; PushItem value; const char *read; };
    const QString longName(70, QLatin1Char('f'));
    const Case cases[] = {
        {"size", 2.5, "2"},            {"size", 3.5, "4"},
        {"size", -2.5, "-2"},          {"size", 4294967295.0, "-2147483648"},
        {"indent", -3.0, "-3"},        {"leftMargin", -3, "0"},
        {"rightMargin", 2.5, "2"},     {"color", -3, "4294967293"},
        {"color", 3.5, "3"},           {"font", longName, "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"},
        {"bold", "x", "true"},         {"italic", 0, "false"},
        {"bold", null(), "null"},      {"align", "CENTER", "center"},
        {"align", "bogus", "center"},  {"display", "inline", "inline"},
        {"display", "Inline", "block"}, {"letterSpacing", 2.5, "2.5"},
        {"url", 5, "5"},               {"size", PushItem(PushItem::Undef), "null"},
    };
    Asm a;
    a.push({0, "TextFormat"}).act(op::NewObject).storeRegister(2).act(op::Pop);
    QStringList expected;
    for (const Case &c : cases) {
        a.push({reg(2), c.member, c.value}).act(op::SetMember);
        a.push({reg(2), c.member}).act(op::GetMember).trace();
        expected << QString::fromUtf8(c.read);
    }
    // The constructor's arguments are converted the same way.
    a.push({2.5, "f", 2, "TextFormat"}).act(op::NewObject).push({"size"}).act(op::GetMember).trace();
    expected << "2";
    EXPECT_EQ(traceOf(a), expected);
}

// A range that holds no character has no format: every member reads null.
TEST(TextFormatMembers, EmptyRangeHasNoFormat)
{
    Asm a;
    newField(a);
    a.push({0, reg(1), "getTextFormat"}).act(op::CallMethod).push({"size"}).act(op::GetMember).trace();
    a.push({reg(1), "text", "ab"}).act(op::SetMember);
    const std::vector<std::vector<PushItem>> ranges = {{}, {1, 1}, {0, 1}, {1}};
    for (const auto &range : ranges) {
        for (auto it = range.rbegin(); it != range.rend(); ++it)
            a.push({*it});
        a.push({int(range.size()), reg(1), "getTextFormat"}).act(op::CallMethod).push({"size"}).act(op::GetMember).trace();
    }
    EXPECT_EQ(traceOf(a), (QStringList{"null", "12", "null", "12", "12"}));
}

// The paragraph format that is not zero wraps each paragraph of htmlText.
TEST(TextFieldMembers, HtmlOutNamesTheParagraphFormat)
{
    Asm a;
    newField(a);
    a.push({reg(1), "html", true}).act(op::SetMember);
    a.push({reg(1), "text", "x"}).act(op::SetMember);
    a.push({0, "TextFormat"}).act(op::NewObject).storeRegister(2).act(op::Pop);
    a.push({reg(2), "leading", 2}).act(op::SetMember);
    a.push({reg(2), "leftMargin", 1}).act(op::SetMember);
    a.push({reg(2), 1, reg(1), "setTextFormat"}).act(op::CallMethod).act(op::Pop);
    a.push({reg(1), "htmlText"}).act(op::GetMember).trace();
    EXPECT_EQ(traceOf(a), (QStringList{"<TEXTFORMAT LEFTMARGIN=\"1\" LEADING=\"2\"><P ALIGN=\"LEFT\"><FONT FACE=\"Times "
                                       "New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">x"
                                       "</FONT></P></TEXTFORMAT>"}));
}

namespace {

// A movie whose frame shows static text "ABC" over "DE" (two lines of one
// text) at depth 1 and "FG" at depth 2, then runs the script.
QStringList traceWithStaticText(const Asm &script)
{
    FontDef font;
    font.version = 2;
    font.name = "Sans";
    font.codes = {'A', 'B', 'C', 'D', 'E', 'F', 'G'};
    font.glyphs.resize(font.codes.size());
    auto text = [](uint16_t id, std::vector<std::vector<uint32_t>> lines) {
        StaticTextDef t;
        t.bounds = {0, 2000, 0, 1000};
        int y = 300;
        for (const auto &line : lines) {
            TextRecord r;
            r.fontId = 1;
            r.height = 240;
            r.yOffset = y;
            y += 300;
            for (uint32_t g : line)
                r.glyphs.push_back({g, 200});
            t.records.push_back(r);
        }
        return t;
    };
    flash::testing::SwfBuilder b(8);
    b.defineFont(1, font).defineText(2, text(2, {{0, 1, 2}, {3, 4}})).defineText(3, text(3, {{5, 6}}));
    b.place(2, 1).place(3, 2).doAction(script.bytes()).showFrame();
    ParseResult r = parseSwf(b.bytes());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    Player p;
    p.loadMovie(r.movie);
    p.tick();
    return p.traceLines();
}

} // namespace

// A snapshot reads the clip's static texts in depth order; ranges keep at
// least one character inside the text, and line ends are marked on request.
TEST(TextSnapshot, ReadsAndSearchesTheStaticText)
{
    struct Case { std::vector<PushItem> args; const char *method; const char *result; };
    const Case cases[] = {
        {{}, "getCount", "7"},
        {{0, 100}, "getText", "ABCDEFG"},
        {{0, 100, true}, "getText", "ABC\nDE\nFG"},
        {{1, 4, true}, "getText", "BC\nD"},
        {{5, 2}, "getText", "F"},
        {{100, -3}, "getText", "G"},
        {{5}, "getText", "undefined"},
        {{0, "de", false}, "findText", "3"},
        {{0, "de", true}, "findText", "-1"},
        {{0, "CD", true}, "findText", "2"},
        {{1, "A", true}, "findText", "-1"},
        {{0, "", true}, "findText", "-1"},
        {{-1, "A", true}, "findText", "-1"},
    };
    Asm a;
    a.push({0, "this"}).act(op::GetVariable).push({"getTextSnapshot"}).act(op::CallMethod).storeRegister(1).act(op::Pop);
    QStringList expected;
    for (const Case &c : cases) {
        for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) // the first argument on top
            a.push({*it});
        a.push({int(c.args.size()), reg(1), c.method}).act(op::CallMethod).trace();
        expected << QString::fromUtf8(c.result);
    }
    EXPECT_EQ(traceWithStaticText(a), expected);
}
