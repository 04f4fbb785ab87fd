#!/usr/bin/env python3
"""Prints, as JSON, what Python's email package (policy default) reads in each message
file given: sender, subject, To, Cc, attachment names and the text of the plain and
HTML parts. The message-table tests compare the program's rows with it."""

import codecs
import html
import re
import email
import email.policy
import json
import sys

# A label mail uses that Python's codecs lack.
codecs.register(lambda name: codecs.lookup("cp874") if name in ("windows-874", "windows_874") else None)


def text_of(part):
    if part is None:
        return None
    try:
        return part.get_content()
    except (LookupError, UnicodeError):
        return part.get_payload(decode=True).decode("utf-8", "replace")


def main():
    out = {}
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            msg = email.message_from_bytes(f.read(), policy=email.policy.default)
        names = []
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                names.append(name)
        page = text_of(msg.get_body(preferencelist=("html",)))
        out[path.rsplit("/", 1)[-1]] = {
            "from": str(msg["from"] or ""),
            "subject": str(msg["subject"] or ""),
            "to": str(msg["to"] or ""),
            "cc": str(msg["cc"] or ""),
            "attachments": names,
            "plain": text_of(msg.get_body(preferencelist=("plain",))),
            # The words of the HTML part as a reader sees them: tags dropped, entities resolved.
            "html_text": html.unescape(re.sub(r"<[^>]*>", " ", page)) if page else None,
        }
    json.dump(out, sys.stdout, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
