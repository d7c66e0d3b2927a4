/*
 * Feeds one buffer to the packet parsers in turn, whatever kind of packet it really holds. Each
 * parser gets its own fresh object, so nothing left by one can influence the next. Results are
 * dropped on purpose: the caller learns only that the calls returned, so a problem has to show
 * itself as a crash or a sanitizer report. A new incoming parser has to be added here by hand to
 * be covered.
 */
#include "ParseAll.h"

#include "CFlapServerClose.h"
#include "CFlapServerHello.h"
#include "CMetaBasicInfo.h"
#include "CMetaInfoReply.h"
#include "CMetaInterestsInfo.h"
#include "CMetaMoreInfo.h"
#include "CMetaNotesInfo.h"
#include "CMetaOfflineMessage.h"
#include "CMetaSearchResult.h"
#include "CMetaWorkInfo.h"
#include "CSnacAuthKeyReply.h"
#include "CSnacClientResponse.h"
#include "CSnacHostVersions.h"
#include "CSnacIncomingAuthReply.h"
#include "CSnacIncomingAuthRequest.h"
#include "CSnacIncomingMessage.h"
#include "CSnacListEditAck.h"
#include "CSnacListReply.h"
#include "CSnacLoginReply.h"
#include "CSnacOwnInfo.h"
#include "CSnacRateInfo.h"
#include "CSnacServerFamilies.h"
#include "CSnacUserOnline.h"

void ParseWithEveryParser(const BYTE* data, int length)
{
    CFlapServerHello hello;
    hello.Unpack(data, length);
    CFlapServerClose close;
    // These accessors run only once Unpack has accepted the data, as a normal caller would use
    // them.
    if (close.Unpack(data, length)) {
        close.GetErrorText();
        close.GetReasonText();
    }
    CSnacAuthKeyReply key;
    key.Unpack(data, length);
    CSnacLoginReply login;
    login.Unpack(data, length);
    // Called whether or not Unpack succeeded, so it also runs on an object whose parse was
    // refused.
    login.IsSuccess();
    CSnacServerFamilies families;
    families.Unpack(data, length);
    CSnacHostVersions versions;
    versions.Unpack(data, length);
    CSnacRateInfo rates;
    rates.Unpack(data, length);
    CSnacOwnInfo own;
    if (own.Unpack(data, length))
        own.GetStatus();

    CSnacIncomingMessage message;
    // Most buffers meant for other parsers should fail here, so the accessors need input that
    // passes as a message.
    if (message.Unpack(data, length)) {
        message.GetText();
        message.IsXStatusRequest();
        message.IsOffline();
        message.GetTimeStamp();
    }
    CSnacClientResponse response;
    response.Unpack(data, length);

    CMetaInfoReply info;
    info.Unpack(data, length);
    CMetaBasicInfo basic;
    basic.Unpack(data, length);
    CMetaWorkInfo work;
    work.Unpack(data, length);
    CMetaMoreInfo more;
    more.Unpack(data, length);
    CMetaNotesInfo notes;
    notes.Unpack(data, length);
    CMetaInterestsInfo interests;
    interests.Unpack(data, length);
    CMetaOfflineMessage offline;
    offline.Unpack(data, length);
    CMetaSearchResult search;
    search.Unpack(data, length);

    CSnacListReply list;
    list.Unpack(data, length);
    // A second object of the same class, because UnpackItems is a separate entry point and should
    // not start from what Unpack left behind.
    CSnacListReply cache;
    cache.UnpackItems(data, length);
    CSnacListEditAck ack;
    ack.Unpack(data, length);
    CSnacIncomingAuthRequest authRequest;
    authRequest.Unpack(data, length);
    CSnacIncomingAuthReply authReply;
    authReply.Unpack(data, length);
    CSnacUserOnline user;
    if (user.Unpack(data, length))
        user.GetStatus();
}
