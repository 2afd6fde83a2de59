#pragma once

#include "rtpsession.h"

// The RTP session of a call line.
class ORXRtpSession : public RTPSession
{
};
