/*
 * Turns an RTP error code into a readable sentence: listed codes have fixed texts, and whatever is
 * left is told apart by its sign.
 */
#include "rtperrors.h"

std::string RTPGetErrorString(int errcode)
{
    switch (errcode) {
    case ERR_RTP_SESSION_ALREADYCREATED: return "The session is already created";
    case ERR_RTP_SESSION_NOTCREATED: return "The session has not been created";
    case ERR_RTP_INVALIDPARAMETER: return "Invalid session or transmission parameter";
    case ERR_RTP_CANTCREATESOCKET: return "Could not create a UDP socket";
    case ERR_RTP_CANTBINDRTPSOCKET: return "Could not bind the RTP socket";
    case ERR_RTP_CANTBINDRTCPSOCKET: return "Could not bind the RTCP socket";
    case ERR_RTP_NOFREEPORTINRANGE: return "No free pair of ports in the configured range";
    case ERR_RTP_INVALIDADDRESS: return "Invalid destination address";
    case ERR_RTP_DESTINATIONEXISTS: return "The destination was already added";
    case ERR_RTP_DESTINATIONNOTFOUND: return "The destination is not in the list";
    case ERR_RTP_PACKETTOOLARGE: return "The packet exceeds the maximum packet size";
    case ERR_RTP_SENDFAILED: return "Sending the packet failed";
    case ERR_RTP_PACKET_TOOSHORT: return "RTP packet shorter than its header";
    case ERR_RTP_PACKET_BADVERSION: return "RTP packet with a version other than 2";
    case ERR_RTP_PACKET_BADCSRC: return "RTP packet too short for its CSRC list";
    case ERR_RTP_PACKET_BADEXTENSION: return "RTP packet with a truncated header extension";
    case ERR_RTP_PACKET_BADPADDING: return "RTP packet with an invalid padding length";
    case ERR_RTP_PACKET_RTCPPAYLOADTYPE: return "RTP packet with a payload type reserved for RTCP";
    case ERR_RTP_CANTSTARTPOLLTHREAD: return "Could not start the poll thread";
    case ERR_RTP_BUFFERTOOSMALL: return "The buffer is too small for the packet";
    // Leaving the switch here rather than returning lets both a success value and an unlisted
    // error reach the tests below.
    default: break;
    }
    // Calls such as RTPPacket::Build return a length on success, so a value of 0 or more, 172 for
    // example, reads as no error.
    if (errcode >= 0)
        return "No error";
    // The number is kept in the text so that a code without a case can still be identified.
    return "Unknown RTP error " + std::to_string(errcode);
}
