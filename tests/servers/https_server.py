#!/usr/bin/env python3
"""An HTTPS server for the update-check tests: serves the files of a folder over TLS on a
free loopback port, prints "PORT <n>" once listening and one line "GET <path>" per
request, and answers 404 for what the folder does not hold. With --gzip every file goes
out compressed (Content-Encoding: gzip) to a client that accepts it; a file "<name>.gz"
is sent for <name> as it is, already compressed."""

import argparse
import gzip
import http.server
import io
import os
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    compress = False

    def log_message(self, fmt, *args):
        pass

    def send_head(self):
        print("GET " + self.path, flush=True)
        if not self.compress or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().send_head()
        path = self.translate_path(self.path)
        try:
            if os.path.isfile(path + ".gz"):
                with open(path + ".gz", "rb") as f:
                    body = f.read()
            else:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read())
        except OSError:
            self.send_error(404)
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--gzip", action="store_true")
    args = parser.parse_args()
    Handler.compress = args.gzip

    def handler(*a, **kw):
        return Handler(*a, directory=args.root, **kw)

    server = http.server.ThreadingHTTPServer(("localhost", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
