// The nine language packs as the components load them: from the program
// folder, through CLocalization.
#include "CLocalization.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Opens the packs through the same loader the program uses and checks their texts from the
// outside. A Component says where the packs of one part lie and how many ids they have; a Pack
// binds a loader to one language of it and tells whether that worked, which the tests check before
// asking for texts. The first test covers the range of ids, the second compares the translations
// with English, and the third checks chosen texts word for word. Adding a text to a pack means
// raising the count here.
struct Component {
    const char* folder;  // inside the program folder
    const char16_t* prefix;
    int count;  // every id below it has a text, none from it on
};

// Each component's first texts, then the ones added after them.
const Component kMain{"/Langs", u"Jux_", 237 + 67};
// The sum keeps the two groups apart: ids 0 to 152 are the first texts, 153 to 158 the added ones.
const Component kVup{"/Protos/Vup/Langs", u"Vup_", 153 + 6};
const Component kJabber{"/Protos/Jabber/Langs", u"Jabber_", 69 + 14};
const Component* const kComponents[] = {&kMain, &kVup, &kJabber};
// Three languages for each of three components give the nine packs.
const char16_t* const kLanguages[] = {u"English", u"Russian", u"Czech"};

// A loader bound to exactly that pack (never to a fallback).
class Pack {
public:
    Pack(const Component& component, const char16_t* language)
        : m_loc(CJuxString((std::string(JUX_PROGRAM_FOLDER) + component.folder).c_str(), 65001), component.prefix)
    {
        CJuxString current;
        // Success alone is not enough: the loader must also name the requested language as its
        // current one, or the test would read another pack's texts.
        m_bound = m_loc.ChangeLang(language) && m_loc.GetCurLang(current) && current == language;
    }
    bool Bound() const { return m_bound; }
    CJuxString Text(int id)
    {
        CJuxString out;
        // A failed lookup is recorded but does not end the test, so one run lists all the missing
        // ids.
        EXPECT_TRUE(m_loc.GetString(id, out)) << "id " << id;
        return out;
    }
    // For lookups that are meant to fail, which Text would record as failures.
    CLocalization& Loader() { return m_loc; }

private:
    CLocalization m_loc;
    bool m_bound = false;
};

std::string Utf8(const CJuxString& text)
{
    // The buffer belongs to the text's allocator and goes back through FreeBuffer, so the bytes
    // are copied into a std::string first. A null buffer counts as an empty string.
    unsigned char* bytes = text.GetBuffer(65001);
    std::string out = bytes ? reinterpret_cast<const char*>(bytes) : "";
    text.FreeBuffer(bytes);
    return out;
}

// What the translations keep of the English text: the blanks around it and
// a closing colon, ellipsis or opening parenthesis that callers build on.
struct Frame {
    std::u16string leading, trailing;
    bool colon, ellipsis, parenthesis;
    // The default compares all five members, so one differing blank makes two frames unequal.
    bool operator==(const Frame&) const = default;
};

Frame FrameOf(const CJuxString& text)
{
    std::u16string s(static_cast<const WCHAR*>(text));
    auto ends = [&s](std::u16string_view tail) { return s.ends_with(tail); };
    size_t first = s.find_first_not_of(u" \t");
    size_t last = s.find_last_not_of(u" \t");
    Frame f;
    // A text of blanks alone goes into leading as a whole and leaves trailing empty. For "
    // <empty>" leading is one space and trailing is empty.
    f.leading = s.substr(0, first == std::u16string::npos ? s.size() : first);
    f.trailing = last == std::u16string::npos ? u"" : s.substr(last + 1);
    f.colon = ends(u":");
    f.ellipsis = ends(u"...");
    f.parenthesis = ends(u"(");
    return f;
}

}  // namespace

// Failure messages show texts as UTF-8.
void PrintTo(const CJuxString& text, std::ostream* os) { *os << '"' << Utf8(text) << '"'; }

// The published ids and the added ones after them, with no gap: callers
// concatenate around the texts, so none holds a placeholder.
TEST(LanguagePacks, EveryIdHasATextInEveryLanguageAndOtherIdsAreRefused)
{
    for (const Component* component : kComponents) {
        for (const char16_t* language : kLanguages) {
            Pack pack(*component, language);
            // Ends the whole test, since without the right pack the checks below would say nothing
            // about it.
            ASSERT_TRUE(pack.Bound()) << component->folder << " " << Utf8(language);
            for (int id = 0; id < component->count; ++id) {
                CJuxString text = pack.Text(id);
                EXPECT_GT(text.GetLength(), 0) << component->folder << " " << Utf8(language) << " id " << id;
                // GetUnits can return null, and a std::u16string must not be built from a null
                // pointer.
                const std::u16string units(text.GetUnits() ? text.GetUnits() : u"");
                // U+FFFD stands for bytes that could not be decoded, so finding it points to a
                // wrong code page or a damaged table.
                EXPECT_EQ(units.find(u'\uFFFD'), std::u16string::npos) << Utf8(language) << " id " << id;
                // Looks at each '%' in turn. Only one followed by a digit is a placeholder: "%1"
                // fails, while "100%" at the end of a text passes.
                for (size_t at = units.find(u'%'); at != std::u16string::npos; at = units.find(u'%', at + 1))
                    EXPECT_FALSE(at + 1 < units.size() && units[at + 1] >= u'0' && units[at + 1] <= u'9')
                        << "placeholder in " << component->folder << " " << Utf8(language) << " id " << id << ": "
                        << Utf8(text);
            }
            // The first id past the end, one far past it, and two negative ones. The pack compares
            // ids as unsigned, where -1 is 4294967295 and INT32_MIN is 2147483648, both beyond any
            // count here.
            for (int id : {component->count, -1, component->count + 1000, INT32_MIN}) {
                CJuxString out(u"unchanged");
                EXPECT_FALSE(pack.Loader().GetString(id, out)) << Utf8(language) << " id " << id;
                // A refused id must leave the caller's string as it was; the pack returns before
                // assigning to it.
                EXPECT_EQ(out, u"unchanged");
            }
        }
    }
}

TEST(LanguagePacks, TranslationsKeepTheBlanksAndPunctuationCallersRelyOn)
{
    for (const Component* component : kComponents) {
        // English is the reference, so only the other two languages are compared with it.
        Pack english(*component, u"English");
        ASSERT_TRUE(english.Bound());
        for (const char16_t* language : {u"Russian", u"Czech"}) {
            Pack pack(*component, language);
            ASSERT_TRUE(pack.Bound());
            for (int id = 0; id < component->count; ++id) {
                CJuxString original = english.Text(id);
                CJuxString translated = pack.Text(id);
                // Written as EXPECT_TRUE with both texts in the message, because gtest has no
                // readable way to print a Frame.
                EXPECT_TRUE(FrameOf(original) == FrameOf(translated))
                    << component->folder << " id " << id << ": \"" << Utf8(original) << "\" vs \"" << Utf8(translated) << "\"";
            }
        }
    }
}

TEST(LanguagePacks, TextsDecodeFromThePacksCodePage)
{
    struct Case {
        const Component* component;
        const char16_t* language;
        int id;
        const char16_t* text;
    };
    // The ids include the borders between the two groups of texts: 236 and 237 in the main packs,
    // 68 and 69 for Jabber, whose last id is 82. Some texts begin or end with a blank or tab,
    // which must come through unchanged.
    const Case cases[] = {
        {&kMain, u"English", 236, u"Choose from palette..."},
        {&kMain, u"English", 109, u" <empty>"},
        {&kMain, u"English", 185, u"Total: "},
        {&kMain, u"English", 77, u"Save message history for \"Not in list\""},
        {&kVup, u"English", 149, u"\tYour account used on another computer"},
        {&kJabber, u"English", 68, u"Note on user"},
        {&kJabber, u"English", 82, u"Your details could not be published on the server"},
        // Code page 1251, including the letters outside the main Cyrillic block.
        {&kMain, u"Russian", 0, u"Не в сети"},
        {&kMain, u"Russian", 185, u"Всего: "},
        {&kMain, u"Russian", 72, u"Не показывать при статусе «Занят» или «Недоступен»"},
        {&kVup, u"Russian", 149, u"\tВаша учётная запись используется на другом компьютере"},
        {&kJabber, u"Russian", 62, u"Женский"},
        // UTF-8 with Czech diacritics.
        {&kMain, u"Czech", 22, u"Nastavení"},
        {&kMain, u"Czech", 109, u" <prázdné>"},
        {&kVup, u"Czech", 77, u"PSČ"},
        {&kJabber, u"Czech", 23, u"Ručně zadat hostitele pro připojení"},
        // Added texts, right after the published ones.
        {&kMain, u"English", 237, u"This account offers no user search"},
        {&kVup, u"Russian", 153, u"Сообщение не отправлено контакту "},
        {&kMain, u"Czech", 280, u"Nelze se připojit k cílovému hostiteli"},
        {&kMain, u"Russian", 251, u"Нет программы, которая открыла бы ссылку "},
        {&kMain, u"English", 301, u"Path with connection having requested property, ex. WAKE_ON_INCOMING, is not available"},
        {&kJabber, u"Czech", 69, u"Nelze se připojit k serveru"},
    };
    for (const Case& c : cases) {
        // A new loader for each row, so no row depends on the language an earlier one selected.
        Pack pack(*c.component, c.language);
        ASSERT_TRUE(pack.Bound());
        EXPECT_EQ(pack.Text(c.id), c.text) << Utf8(c.language) << " id " << c.id;
    }
}
