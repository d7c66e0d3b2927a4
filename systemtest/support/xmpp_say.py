#!/usr/bin/env python3
"""An independent XMPP client: logs in, sends one chat message and leaves.

xmpp_say.py JID PASSWORD PORT TO TEXT
Connects to 127.0.0.1:PORT without TLS; exits 0 once the server has the
message, 1 when it could not log in or send within 30 seconds.
"""
import asyncio
import sys

import slixmpp


class Say(slixmpp.ClientXMPP):
    def __init__(self, jid, password, to, text):
        super().__init__(jid, password)
        self.to = to
        self.text = text
        self.sent = False
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("failed_auth", lambda _: self.disconnect())

    async def start(self, _):
        self.send_message(mto=self.to, mbody=self.text, mtype="chat")
        # A ping answered means the server took everything sent before it.
        await self.plugin["xep_0199"].send_ping(self.boundjid.domain, timeout=10)
        self.sent = True
        self.disconnect()


def main():
    jid, password, port, to, text = sys.argv[1:6]
    client = Say(jid, password, to, text)
    client.register_plugin("xep_0199")
    client.connect(("127.0.0.1", int(port)), disable_starttls=True, force_starttls=False)
    client.loop.call_later(30, client.disconnect)
    client.process(forever=False)
    return 0 if client.sent else 1


if __name__ == "__main__":
    sys.exit(main())
