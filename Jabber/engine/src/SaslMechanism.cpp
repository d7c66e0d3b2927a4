/*
 * Lets a mechanism without challenge handling of its own answer empty and succeed.
 */
#include "SaslMechanism.h"

SaslMechanism::~SaslMechanism() = default;

bool SaslMechanism::GetResponse(const std::string&, std::string& response)
{
    response.clear();
    return true;
}
