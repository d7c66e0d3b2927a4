// The capabilities the plug-in knows: GUID in wire order (32 hex digits
// grouped 8-4-4-4-12), id name and description, in the order they are added.
#include "CapabilityTable.h"

#include <cstring>

namespace {

// Each row holds id, GUID text and description, in that field order. Ids and GUIDs must both stay
// unique, because rows are looked up by either one. Some GUIDs are near twins: caRTFsupport,
// caTrillian and caKopete differ only in the last byte, caGames and caGames2 only in the fourth
// group (8222 against 2282). caJux shares its first ten bytes with caJuxPDA and caJuxMobile, which
// prefix comparisons rely on. A row with an empty description is still a full entry. XStatusList
// builds ids such as capXS1pic from a number, so renaming one of those drops it from that list.
const CapabilityRow kRows[] = {
    {"capXtZers", "B2EC8F16-7C6F-451B-BD79-DC58497888B9", "Vup-XtZers"},
    {"capXSVideo", "B6074378-F50C-4AC7-9092-5938502D0591", "Vup-XVideo"},
    {"capXSPush2Talk", "E362C1E9-121A-4B94-A626-7A74DE24270D", "Push2Talk"},
    {"capXSStatuses", "67361515-612D-4C07-8F3D-BDE6408EA041", "Xtraz MultiUser Chat"},
    {"capXS1pic", "01D8D7EE-AC3B-492A-A58D-D3D877E66B92", "XStatus(Angry)"},
    {"capXS2pic", "5A581EA1-E580-430C-A06F-612298B7E4C7", "XStatus(Duck)"},
    {"capXS3pic", "83C9B78E-77E7-4378-B2C5-FB6CFCC35BEC", "XStatus(Tired)"},
    {"capXS4pic", "E601E41C-3373-4BD1-BC06-811D6C323D81", "XStatus(Party)"},
    {"capXS5pic", "8C50DBAE-81ED-4786-ACCA-16CC3213C7B7", "XStatus(Beer)"},
    {"capXS6pic", "3FB0BD36-AF3B-4A60-9EEF-CF190F6A5A7F", "XStatus(Thinking)"},
    {"capXS7pic", "F8E8D7B2-82C4-4142-90F8-10C6CE0A89A6", "XStatus(Eating)"},
    {"capXS8pic", "80537DE2-A467-4A76-B354-6DFD075F5EC6", "XStatus(TV)"},
    {"capXS9pic", "F18AB52E-DC57-491D-99DC-6444502457AF", "XStatus(Friends)"},
    {"capXS10pic", "1B78AE31-FA0B-4D38-93D1-997EEEAFB218", "XStatus(Coffee)"},
    {"capXS11pic", "61BEE0DD-8BDD-475D-8DEE-5F4BAACF19A7", "XStatus(Music)"},
    {"capXS12pic", "488E1489-8ACA-4A08-82AA-77CE7A165208", "XStatus(Business)"},
    {"capXS13pic", "107A9A18-1232-4DA4-B6CD-0879DB780F09", "XStatus(Camera)"},
    {"capXS14pic", "6F493098-4F7C-4AFF-A276-34A03BCEAEA7", "XStatus(Funny)"},
    {"capXS15pic", "1292E550-1B64-4F66-B206-B29AF378E48D", "XStatus(Phone)"},
    {"capXS16pic", "D4A611D0-8F01-4EC0-9223-C5B6BEC6CCF0", "XStatus(Games)"},
    {"capXS17pic", "609D52F8-A29A-49A6-B2A0-2524C5E9D260", "XStatus(College)"},
    {"capXS18pic", "63627337-A03F-49FF-80E5-F709CDE0A4EE", "XStatus(Shopping)"},
    {"capXS19pic", "1F7A4071-BF3B-4E60-BC32-4C5787B04CF1", "XStatus(Sick)"},
    {"capXS20pic", "785E8C48-40D3-4C65-886F-04CF3F3F43DF", "XStatus(Sleeping)"},
    {"capXS21pic", "A6ED557E-6BF7-44D4-A5D4-D2E7D95CE81F", "XStatus(Surfing)"},
    {"capXS22pic", "12D07E3E-F885-489E-8E97-A72A6551E58D", "XStatus(@)"},
    {"capXS23pic", "BA74DB3E-9E24-434B-87B6-2F6B8DFEE50F", "XStatus(Engineering)"},
    {"capXS24pic", "634F6BD8-ADD2-4AA1-AAB9-115BC26D05A1", "XStatus(Typing)"},
    {"capXS25pic", "2CE0E4E5-7C64-4370-9C3A-7A1CE878A7DC", "XStatus(China1)"},
    {"capXS26pic", "101117C9-A3B0-40F9-81AC-49E159FBD5D4", "XStatus(China2)"},
    {"capXS27pic", "160C60BB-DD44-43F3-9140-050F00E6C009", "XStatus(China3)"},
    {"capXS28pic", "6443C6AF-2260-4517-B58C-D7DF8E290352", "XStatus(China4)"},
    {"capXS29pic", "16F5B76F-A9D2-4035-8CC5-C084703C98FA", "XStatus(China5)"},
    {"capXS30pic", "631436FF-3F8A-40D0-A5CB-7B66E051B364", "XStatus(De1)"},
    {"capXS31pic", "B70867F5-3825-4327-A1FF-CF4CC1939797", "XStatus(De2)"},
    {"capXS32pic", "DDCF0EA9-7195-4048-A9C6-413206D6F280", "XStatus(De3)"},
    {"capXS33pic", "D4E2B0BA-334E-4FA5-98D0-117DBF4D3CC8", "XStatus(RuSearch)"},
    {"capXS34pic", "CD5643A2-C94C-4724-B52C-DC0124A1D0CD", "XStatus(RuLove)"},
    {"capXS35pic", "0072D908-4AD1-43DD-9199-6F026966026F", "XStatus(RuJournal)"},
    {"caShortSupport", "09460000-4C7F-11D1-8222-444553540000", "Short Caps"},
    {"caVideo", "09460100-4C7F-11D1-8222-444553540000", "Video"},
    {"caLiveVideo", "09460101-4C7F-11D1-8222-444553540000", "Live Video"},
    {"caCamera", "09460102-4C7F-11D1-8222-444553540000", "Camera"},
    {"caMicrophone", "09460103-4C7F-11D1-8222-444553540000", "Microphone"},
    {"caLiveAudio", "09460104-4C7F-11D1-8222-444553540000", "Live Audio"},
    {"caCallWait", "09460105-4C7F-11D1-8222-444553540000", "Available For Call"},
    {"caAca", "09460106-4C7F-11D1-8222-444553540000", "AOL Call Alert"},
    {"caMultiAudio", "09460107-4C7F-11D1-8222-444553540000", "Multi Audio"},
    {"caMultiVideo", "09460108-4C7F-11D1-8222-444553540000", "Multi Video"},
    {"caSmartCaps", "094601FF-4C7F-11D1-8222-444553540000", "Smart Caps"},
    {"caBuddyIcon", "09461346-4C7F-11D1-8222-444553540000", "BuddyIcon"},
    {"caDirectIM", "09461345-4C7F-11D1-8222-444553540000", "DirectIM"},
    {"caEncrypt", "09460001-4C7F-11D1-8222-444553540000", "SecureIM"},
    {"caTalk", "09461341-4C7F-11D1-8222-444553540000", "Voice Chat"},
    {"caFTSend", "09461343-4C7F-11D1-8222-444553540000", "File Transfer"},
    {"caFTRcv", "09461348-4C7F-11D1-8222-444553540000", "File Sharing"},
    {"caAddIns", "09461347-4C7F-11D1-8222-444553540000", "Add-Ins Support"},
    {"caSendBuddyList", "0946134B-4C7F-11D1-8222-444553540000", "Send BuddyList"},
    {"caDirectPlay", "09461342-4C7F-11D1-8222-444553540000", "Direct Play"},
    {"caRouteFinder", "09461344-4C7F-11D1-8222-444553540000", "Vup DirectConnect"},
    {"caUnification", "0946134D-4C7F-11D1-8222-444553540000", "Vup Interop"},
    {"caGames", "0946134A-4C7F-11D1-8222-444553540000", "Games Support"},
    {"caGames2", "0946134A-4C7F-11D1-2282-444553540000", "Advanced Chat Features"},
    {"caVupRelay", "09461349-4C7F-11D1-8222-444553540000", "Vup ServerRelay"},
    {"caUTF8support", "0946134E-4C7F-11D1-8222-444553540000", "UTF8 Messages"},
    {"caChat", "748F2420-6287-11D1-8222-444553540000", "Chat Support"},
    {"caWebSrv", "0946E000-4C7F-11D1-2282-444553540000", "From Web"},
    {"caRTFsupport", "97B12751-243C-4334-AD22-D6ABF73F1492", "RTF Messages"},
    {"caUnknown1", "A0E93F37-4C7F-11D1-8222-444553540000", "Common Vup2001/2002"},
    {"caUnknown2", "10CF40D1-4C7F-11D1-8222-444553540000", "IM is Vup2002"},
    {"caVupBI", "0946134C-4C7F-11D1-8222-444553540000", "Vup Devils"},
    {"caVupVoiceChat", "B99708B5-3A92-4202-B069-F1E757BB2E17", "Vup VoiceChat"},
    {"caVup2001", "2E7A6475-FADF-4DC8-886F-EA3595FDB6DF", "IM is Vup2001"},
    {"caTyping", "563FC809-0B6F-41BD-9F79-422609DFA2F3", "Typing Notifications"},
    {"caXtraz", "1A093C6C-D7FD-4EC5-9D51-A6474E34F5A0", "Vup Xtraz Support"},
    {"caLITE4", "178C2D9B-DAA5-45BB-8DDB-F3BDBD53A10A", "IM is VupLite"},
    {"caTrilSecureIM", "F2E7C7F4-FEAD-4DFB-B235-36798BDF0000", "SecureIM Trillian"},
    {"caTrillian", "97B12751-243C-4334-AD22-D6ABF73F1409", "IM is Trillian"},
    {"caKXVup", "09491344-4C7F-11D1-8222-444553540000", "IM is KXVup"},
    {"caMACVup", "DD16F202-84E6-11D4-90DB-00104B9B4B7D", "IM is MacVup"},
    {"caLVup", "09491349-4C7F-11D1-8222-444553540000", "IM is LVup"},
    {"caSTRVup", "A0E93F37-4FE9-D311-BCD2-0004AC96DD96", "IM is StrVup"},
    {"caSIMPPro", "53494D50-5F50-524F-5349-4D505F50524F", "Using SimpPRO"},
    {"caRuRambler", "7E11B778-A353-4926-A802-44735208C42A", "Lsp-RU-Rambler"},
    {"caBgAbv", "00E7E0DF-A9D0-4FE1-9162-C8909A132A1B", "Lsp-BG-Abv"},
    {"caChNetvigator", "4C6B90A3-3D2D-480E-89D6-2E4B2C10D99F", "Lsp-CH-Netvigator"},
    {"caImplus", "8ECD90E7-4F18-28F8-02EC-D618A4E9DE68", "IM is IM+"},
    {"caJuxPassMsg", "D3D45319-8B32-403B-ACC7-D1A9E2B5813E", "Jux-ProtectMsg"},
    {"caAIMPro", "032200AC-ADA1-4209-B850-BC01143FAA83", "IM is AIM Pro"},
    {"caDeskShare", "ACED89EB-6D67-4887-8CB4-EACFE47C3D66", "Desktop Share"},
    {"caRQ", "26525169-6E73-6964-6500-000000000000", ""},
    {"caSIM", "53494D20-636C-6965-6E74-000000000000", ""},
    {"caKopete", "97B12751-243C-4334-AD22-D6ABF73F1400", ""},
    {"caMiranda4", "4D697261-6E64-614D-0000-000000000000", ""},
    {"caJimm", "4A696D6D-2000-0000-0000-000000000000", ""},
    {"caLVupAll", "4C767570-2063-6C69-656E-740000000000", ""},
    {"caMChat", "6D436861-7420-7675-7000-000000000000", ""},
    {"caKopete2", "4B6F7065-7465-2056-7570-202000000000", ""},
    {"caJux", "563FC809-0B6F-414A-7578-000000000000", ""},
    {"caJuxPDA", "563FC809-0B6F-414A-7578-202020202021", "IM is Jux for PDA"},
    {"caJuxPDASymbian", "51ADD190-7204-473D-A1A1-49F4A397A41F", "IM is Jux PDA ( Symbian )"},
    {"caJuxMobile", "563FC809-0B6F-414A-7578-202020202022", "IM is Jux Mobile"},
    {"caJuxSorvel", "7C737502-C3BE-4F3E-A69F-015313431E1A", "IM is Jux Sorvel"},
};

}  // namespace

// Hands out the whole table as a pointer plus a row count. There is no end marker row, so a caller
// must stop at count. The rows are constants with static storage: they stay valid for the whole
// run, nobody frees them, and repeated calls return the same pointer.
const CapabilityRow* CapabilityTable::Rows(int& count)
{
    // Dividing the array size by the size of one row keeps the count in step with the table when
    // rows are added or removed.
    count = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// Turns GUID text into 16 bytes in the order the digits are written, without the byte swapping
// that the first three groups of a Windows GUID structure have in memory. Exactly 32 hex digits
// are needed; null, empty, short or overlong text gives false, as does a character that is neither
// a digit nor a dash. After a false result the first bytes of out may already be overwritten, so
// use out only after true. Example: text starting "0946134E" fills out with 09 46 13 4E first.
bool CapabilityTable::ParseGuid(const char* text, BYTE out[16])
{
    int n = 0;
    // Keeps the first digit of a pair until the second arrives. -1 means that no digit is waiting;
    // 0 could not mean that, since it is a valid digit.
    int high = -1;
    // Testing p itself lets a null text skip the loop; n is then still 0 and the final check
    // fails.
    for (const char* p = text; p && *p; ++p) {
        // Dashes are skipped wherever they stand, so the grouping is not checked and 32 digits
        // without dashes parse as well.
        if (*p == '-')
            continue;
        // Maps one character to 0 to 15, or to -1 if it is no hex digit: '7' gives 7, while 'B'
        // and 'b' both give 11.
        int v = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10 : -1;
        // The test of n keeps the write below inside out: after 32 digits n is 16, and a 33rd
        // digit is refused before it is stored.
        if (v < 0 || n >= 16)
            return false;
        if (high < 0) {
            high = v;
        } else {
            // The shift binds tighter than the or, so this is (high << 4) | v. For the digits 4
            // and E, 4 << 4 is 64, and adding 14 gives 78, which is 0x4E.
            out[n++] = static_cast<BYTE>(high << 4 | v);
            // Without this reset the first digit of the next pair would be taken for a second one.
            high = -1;
        }
    }
    // Text that ends too early is caught only here: 30 digits leave n at 15.
    return n == 16 && high < 0;
}

// Finds a row by id and parses its GUID into out. The id must not be null, because strcmp reads
// it. An unknown id returns false and leaves out untouched.
bool CapabilityTable::Guid(const char* id, BYTE out[16])
{
    int count = 0;
    const CapabilityRow* rows = Rows(count);
    for (int i = 0; i < count; ++i) {
        // The match is exact and case-sensitive: "caRQ" finds its row, "carq" does not. The first
        // match ends the search.
        if (std::strcmp(rows[i].id, id) == 0)
            return ParseGuid(rows[i].guid, out);
    }
    return false;
}
