/*
 * Joins fixed notices, the legal text and a paragraph for each protocol into one string, and
 * answers the queries for soft-key captions.
 */
#include "CAboutDialog.h"

#include "CProgram.h"
#include "CProtocolsManager.h"
#include "ProgramIds.h"
#include "ProgramText.h"

namespace {

constexpr char16_t kRights[] =
    u"Copyright (c) The Jux developers\r\n"
    u"All rights reserved.\r\n"
    u"\r\n";

constexpr char16_t kLegal[] =
    u"Jux is provided as is, without warranty of any kind. Vup and Jabber are the names of their "
    u"networks; their use here names the networks only.";

constexpr char16_t kCredits[] =
    u"Programming:\r\n"
    u"The Jux team\r\n"
    u"\r\n"
    u"Design and pictures:\r\n"
    u"The Jux team\r\n"
    u"\r\n"
    u"Translations:\r\n"
    u"The translators of the language packs\r\n"
    u"\r\n";

}  // namespace

CJuxString CAboutDialog::BuildText(CProtocolsManager* protocols)
{
    CJuxString text(kRights);
    // Only the legal text is fetched by its identifier; the other notices are fixed.
    text += ProgramText(TXT_LEGAL, kLegal);
    text += CJuxString(u"\r\n\r\n");
    text += CJuxString(kCredits);
    // A null manager counts as no protocols, so the loop never touches it.
    int count = protocols ? protocols->GetProtocolCount() : 0;
    for (int i = 0; i < count; ++i) {
        Protocols::ProtocolInfo info = protocols->GetProtocolByIndex(i);
        // For a protocol named "Vup" this gives the line "Vup protocol:", then its spare text, a
        // space, the authors and an empty line.
        text += info.name + CJuxString(u" protocol:\r\n") + info.spare + CJuxString(u" ") + info.authors +
                CJuxString(u"\r\n\r\n");
    }
    text += CJuxString(u"Thanks to All!");
    return text;
}

bool CAboutDialog::GetSoftKeyCap(int key, CJuxString& text)
{
    if (key == 0)
        return LookUpProgramText(TXT_OK, text);
    // True with an empty text means a known key without a caption; for other keys the result is
    // false and text is left as it was.
    if (key == 1) {
        text = CJuxString();
        return true;
    }
    return false;
}

void ShowAboutDialog(HWND parent)
{
    // The modal dialog base is not part of this program yet.
    (void)parent;
}
