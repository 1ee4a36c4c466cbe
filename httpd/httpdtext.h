#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "httpd/httpdresult.h"

// Text helpers of the server. Texts are NUL-terminated bytes; every returned
// new text comes from httpdAlloc (null when memory runs out) and is the
// caller's to httpdFree. White space is space, tab, CR and LF.

// New text of the given texts in order, up to the first null argument.
char* httpdConcat(const char* first, ...);
char* httpdCopy(const char* text);
// Copies at most size - 1 characters and terminates; true when all of `source` fitted.
bool httpdCopyBounded(char* destination, const char* source, size_t size);
// Skips white space, terminates the word at the next white space and moves
// *cursor past that character. Returns the word (empty at the end of the text).
char* httpdNextWord(char** cursor);
const char* httpdSkipSpace(const char* text);
const char* httpdSkipWord(const char* text);
bool httpdIsSpace(char c);
int httpdCompareNoCase(const char* a, const char* b);
int httpdCompareNoCaseN(const char* a, const char* b, size_t n);
// -1, 0 or 1 by unsigned character value.
int httpdCompare(const char* a, const char* b);
bool httpdIsBlank(const char* text);
// The text after `prefix` when `text` begins with it ignoring case, else null.
const char* httpdStartsWithNoCase(const char* text, const char* prefix);
// The text after a leading "http://", "https://", "mailto:", "ftp://" or "file://", else null.
const char* httpdSchemeRest(const char* text);
// Copy of the host part of "letters://host/...", null when there is none.
char* httpdUrlHost(const char* url);
// The text after the last "." lower-cased in place, null without a ".".
char* httpdExtension(char* fileName);
char* httpdJoinPath(const char* a, const char* b);
// `base` extended by the parts of `relative`; ".." never climbs into `base`.
char* httpdResolvePath(const char* relative, const char* base);
bool httpdEndsWithSlash(const char* text);
bool httpdIsPathPrefix(const char* text, const char* prefix);
bool httpdHasNonAlnum(const char* text);
// Decodes one character ("%" and two hex digits, or the character itself) into
// *out; returns the next position, null when a "%" lacks its two characters.
const char* httpdDecodeChar(const char* text, unsigned char* out);
char* httpdUrlEncode(const char* text, bool plusForSpace);
char* httpdUrlDecode(const char* text, bool plusToSpace);
char* httpdHtmlEscape(const char* text);
// UTC time formatted with strftime rules but fixed English names, whatever the
// locale. An unrepresentable time formats as all fields zero.
void httpdFormatTime(char* buffer, size_t size, const char* format, time_t time);
// Milliseconds of the monotonic clock; every deadline of the server counts in them.
int64_t httpdNowMs();
// True when a token of `list` equals `keyword` ignoring case.
bool httpdTokenMatch(const char* list, const char* keyword);
bool httpdIsTokenSeparator(char c);
// Parameter parsing: skips separators and returns a new copy of the next token
// (null at the end or when memory runs out), moving *cursor past it.
char* httpdNextToken(const char** cursor);
// After "=": a quoted string (backslash escapes) or the text up to a stop
// character or white space. New text or null when no "=" follows.
char* httpdTokenValue(const char** cursor, const char* stopCharacters);
// Writes `text` at *out as a token or, when needed, a quoted string; moves *out
// past it and terminates. *out needs room for 2 * strlen(text) + 3 bytes.
void httpdQuoteToken(char** out, const char* text);
// Halving search in a sorted table; null when the key is absent.
const void* httpdFindEntry(const void* table, size_t count, size_t entrySize, size_t keyOffset,
                           const void* key, int (*compare)(const void* key, const void* entryKey));
struct HttpdKeyValue {
    const void* key;
    const void* value;
};
const void* httpdLookup(const HttpdKeyValue* table, size_t count, const void* key,
                        int (*compare)(const void* key, const void* entryKey));
bool httpdContainsChar(const char* text, char character);

// Fixed-capacity text buffer over caller-owned storage.
struct HttpdTextBuffer {
    char* data;
    size_t capacity;
    size_t length;
};
void httpdBufferInit(HttpdTextBuffer* buffer, char* storage, size_t capacity);

// "%d.%d.%d.%d" of a network-order address into `buffer` (16 bytes at least).
void httpdFormatIPv4(uint32_t networkOrderAddress, char* buffer);
// Network-order address of a dotted text; 255.255.255.255 when it is none.
uint32_t httpdParseIPv4(const char* text);

HttpdResult httpdResultFromWin32(unsigned long error);
HttpdResult httpdResultFromErrno(int error);
