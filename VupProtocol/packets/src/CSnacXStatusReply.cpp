/*
 * Answers an extended status query with the own number, status index, title and description.
 * ReplyXml builds the text, and Pack puts it behind the same header and acknowledgement blocks
 * that a plain message acknowledgement uses. The cookies and message sequence are passed in by the
 * caller and written unchanged.
 */
#include "CSnacXStatusReply.h"

#include "CPacketWriter.h"
#include "VupIcbm.h"
#include "VupText.h"

CSnacXStatusReply::CSnacXStatusReply(WORD sequence, DWORD requestId, DWORD cookie1, DWORD cookie2,
                                     const CJuxString& ownNumber, const CJuxString& screenName, int index,
                                     const CJuxString& title, const CJuxString& description,
                                     WORD messageSequence)
    : CSnacPacket(sequence, 0, 0x0004, 0x000B, 0, requestId), m_cookie1(cookie1), m_cookie2(cookie2),
      m_ownNumber(ownNumber), m_screenName(screenName), m_index(index), m_title(title),
      m_description(description), m_messageSequence(messageSequence)
{
}

std::string CSnacXStatusReply::ReplyXml() const
{
    // Values become UTF-8 first and are then escaped twice, because they sit inside XML that is
    // itself escaped text within RES.
    auto field = [](const CJuxString& s) { return VupIcbm::EscapeTwice(VupText::Encode(s, VupText::CodePageUtf8)); };
    // Starting from a std::string makes each + append; two bare literals cannot be added. An index
    // of 5 appears between the escaped index tags as plain 5.
    return std::string("<NR><RES>&lt;ret event='OnRemoteNotification'&gt;&lt;srv&gt;&lt;id&gt;") +
           "cAwaySrv&lt;/id&gt;&lt;val srv_id='cAwaySrv'&gt;&lt;Root&gt;&lt;" +
           "CASXtraSetAwayMessage&gt;&lt;/CASXtraSetAwayMessage&gt;&lt;uin&gt;" + field(m_ownNumber) +
           "&lt;/uin&gt;&lt;index&gt;" + std::to_string(m_index) + "&lt;/index&gt;&lt;title&gt;" + field(m_title) +
           "&lt;/title&gt;&lt;desc&gt;" + field(m_description) + "&lt;/desc&gt;&lt;/Root&gt;" + "\r\n" +
           "&lt;/val&gt;&lt;/srv&gt;&lt;srv&gt;&lt;id&gt;" +
           "cRandomizerSrv&lt;/id&gt;&lt;val srv_id='cRandomizerSrv'&gt;undefined&lt;/val&gt;&lt;/" +
           "srv&gt;&lt;/ret&gt;</RES></NR>" + "\r\n";
}

int CSnacXStatusReply::Pack(BYTE* buffer)
{
    CPacketWriter w;
    // A header that cannot be written ends the packing with 0, and buffer stays as it was.
    if (!VupIcbm::WriteHeader(w, m_cookie1, m_cookie2, 2, m_screenName))
        return 0;
    VupIcbm::WriteAckBlocks(w, m_messageSequence);
    const BYTE message[9] = {0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    w.Bytes(message, sizeof(message));
    VupIcbm::WriteXtrazBody(w, ReplyXml());
    return PackCommand(buffer, w);
}
