/*
 * Encodes user@server, user and password as one Base64 message, split by zero bytes that are
 * appended singly as characters.
 */
#include "SaslPlain.h"

#include "Base64Text.h"

std::string SaslPlain::GetInitialResponse()
{
    std::string message = m_credentials.user + "@" + m_credentials.server;
    message += '\0';
    message += m_credentials.user;
    message += '\0';
    message += m_credentials.password;
    return Base64Text::Encode(message);
}
