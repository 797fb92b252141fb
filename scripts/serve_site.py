#!/usr/bin/env python3
"""Serves a static folder on 127.0.0.1 with the types a WebAssembly page needs, and sends the
compressed copies the build writes beside a file (FILE.br, FILE.gz) to a browser that takes them.

usage: serve_site.py FOLDER [PORT]   (PORT 0 picks a free one; the URL is printed)
"""
import datetime
import email.utils
import functools
import http.server
import os
import sys

# Best first: what each copy's suffix is, and the name its Content-Encoding has.
ENCODINGS = ((".br", "br"), (".gz", "gzip"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    allowed = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            allowed.add(name.strip().lower())
    return allowed


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        # A rebuilt page is seen at the next visit: the browser asks again each time (and gets
        # "not modified" while the file is the same).
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()  # the redirect to the folder's URL
            path = os.path.join(path, "index.html")
        copies = [(path + suffix, name) for suffix, name in ENCODINGS if os.path.isfile(path + suffix)]
        if not os.path.isfile(path) or not copies:
            return super().send_head()
        allowed = accepted(self.headers.get("Accept-Encoding"))
        chosen, encoding = next(((p, n) for p, n in copies if n in allowed), (path, None))
        f = open(chosen, "rb")
        try:
            fs = os.fstat(f.fileno())
            modified = datetime.datetime.fromtimestamp(fs.st_mtime, datetime.timezone.utc)
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    if modified.replace(microsecond=0) <= email.utils.parsedate_to_datetime(since):
                        self.send_response(http.HTTPStatus.NOT_MODIFIED)
                        self.send_header("Vary", "Accept-Encoding")
                        self.end_headers()
                        f.close()
                        return None
                except (TypeError, ValueError):
                    pass
            self.send_response(http.HTTPStatus.OK)
            self.send_header("Content-Type", self.guess_type(path))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            # Caches keep one answer per coding the browser takes.
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(fs.st_size))
            self.send_header("Last-Modified", self.date_time_string(fs.st_mtime))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def log_message(self, format, *args):
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
