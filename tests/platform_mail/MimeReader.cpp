/*
 * Parses a message with GMime and copies what it finds into Qt values, so that tests compare the
 * model's output with an independent reader. The constructor does all the work: it collects the
 * decoded headers, then walks the part tree into a flat list, and frees the GMime objects before
 * it returns.
 */
#include "tests/platform_mail/MimeReader.h"

#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace kgtest {

namespace {

QByteArray decodedContent(GMimePart* part) {
  GMimeDataWrapper* w = g_mime_part_get_content(part);
  if (!w) return {};
  GMimeStream* mem = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(w, mem);
  GByteArray* b = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
  // Copies the bytes, because the array belongs to the stream released on the next line.
  QByteArray out(reinterpret_cast<const char*>(b->data), qsizetype(b->len));
  g_object_unref(mem);
  return out;
}

// Goes depth first, so leaf parts are listed in message order and the multiparts around them are
// not listed.
void walk(GMimeObject* o, QList<MimeReader::Part>& parts) {
  if (GMIME_IS_MULTIPART(o)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(o)); ++i) walk(g_mime_multipart_get_part(GMIME_MULTIPART(o), i), parts);
    return;
  }
  // An enclosed message/rfc822 is not a GMimePart, so it is skipped and its inside is not entered.
  if (!GMIME_IS_PART(o)) return;
  GMimePart* part = GMIME_PART(o);
  MimeReader::Part p;
  char* type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(o));
  p.type = QString::fromUtf8(type);
  g_free(type);
  p.encoding = QString::fromLatin1(g_mime_content_encoding_to_string(g_mime_part_get_content_encoding(part)));
  p.filename = QString::fromUtf8(g_mime_part_get_filename(part));
  const char* disposition = g_mime_object_get_header(o, "Content-Disposition");
  // Looks at the header text itself, since the decoded filename no longer shows which form was
  // written; "filename*=" and "filename*0=" both match.
  p.rfc2231Name = disposition && QByteArray(disposition).contains("filename*");
  p.content = decodedContent(part);
  parts << p;
}

}  // namespace

MimeReader::MimeReader(const QByteArray& message) {
  g_mime_init();
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* m = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  // Without a message the headers and parts stay empty.
  if (!m) return;
  GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(m));
  for (int i = 0; i < g_mime_header_list_get_count(list); ++i) {
    GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
    // Folds are removed before encoded words are decoded, so a line break that was inside an
    // encoded word stays visible to the test.
    char* unfolded = g_mime_utils_header_unfold(g_mime_header_get_raw_value(h));
    char* decoded = g_mime_utils_header_decode_text(nullptr, unfolded);
    headers_.append({QByteArray(g_mime_header_get_name(h)).toLower(), QString::fromUtf8(decoded).trimmed()});
    g_free(decoded);
    g_free(unfolded);
  }
  walk(g_mime_message_get_mime_part(m), parts_);
  g_object_unref(m);
}

QString MimeReader::header(const char* name) const {
  const QByteArray wanted = QByteArray(name).toLower();
  for (const auto& h : headers_) {
    if (h.first == wanted) return h.second;
  }
  return {};
}

}  // namespace kgtest
