/*
 * Refuses a PATCH in two stages, and an empty QString means "passed" throughout. First BodyScanner
 * walks the raw bytes as strict JSON and catches what a parsed QJsonObject can no longer show:
 * repeated names, number spelling, nesting depth and the entry count of an outer array. Then
 * stageError takes the parsed object, sends each member to a helper for its type and range, and
 * holds transport values against the constraints of the same leg. The first fault found ends a
 * check and becomes the reason text, which the body builders wrap into JSON. The SDP and address
 * checks keep no state and can be called on their own.
 */
#include "nmos/patchcheck.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <cstring>

namespace {

// IS-05 bodies are a few levels deep; anything far deeper is no PATCH, and the
// scanner recurses once per level.
constexpr int kMaxDepth = 64;

// A strict JSON reader that keeps nothing but the member names of the objects
// still open, so it can tell a repeated one before Qt's reader sees the body.
class BodyScanner {
public:
    // The scanner keeps raw pointers into `body`, so the array must outlive it and stay
    // unmodified. A scanner serves one run(), because p is consumed and nothing rewinds it.
    explicit BodyScanner(const QByteArray& body, bool onlyWholeNumbers = false)
        : p(reinterpret_cast<const unsigned char*>(body.constData())), end(p + body.size()), begin(p),
          wholeNumbers(onlyWholeNumbers)
    {
    }

    // Each parsing method returns false as soon as it fails and leaves the reason in `why`, which
    // run() hands back. On success p stands just behind what was read.
    QString run()
    {
        skipSpace();
        // Caught here so that an empty or blank body gets its own reason instead of the
        // "unexpected end" that value() would give.
        if (p == end)
            return QStringLiteral("body: empty, not JSON");
        if (!value(0))
            return why;
        skipSpace();
        // One value must fill the body: in `{} {}` the second brace pair is refused at byte 3.
        if (p != end)
            return at(QStringLiteral("text after the JSON value"));
        return QString();
    }
    // After run(): how many values the outermost array holds, -1 when the body is no array.
    qint64 outerEntries() const { return outerEntries_; }

private:
    // The offset counts from 0 and is wherever p stands now, so callers that want to point at the
    // start of a token move p back before they fail.
    QString at(const QString& what) const
    {
        return QStringLiteral("body: %1 at byte %2").arg(what).arg(p - begin);
    }
    bool fail(const QString& what)
    {
        why = at(what);
        return false;
    }
    void skipSpace()
    {
        // JSON allows just these four as white space; isspace() would also let a form feed or
        // vertical tab through.
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    bool literal(const char* text)
    {
        // p moves along with the text, so a failure points at the first byte that differs: `trux`
        // fails at its fourth byte.
        for (const char* t = text; *t; ++t, ++p) {
            if (p == end || *p != static_cast<unsigned char>(*t))
                return fail(QStringLiteral("not JSON"));
        }
        return true;
    }
    // The first byte decides the kind of value. `depth` is the number of containers already open,
    // and only opening another one raises it.
    bool value(int depth)
    {
        if (p == end)
            return fail(QStringLiteral("unexpected end"));
        switch (*p) {
        case '{':
            return container(depth + 1, true);
        case '[':
            return container(depth + 1, false);
        case '"':
            // A text used as a value is checked but not kept; only member names need their decoded
            // bytes.
            return string(nullptr);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            // Whatever starts no other value lands here, so a stray `]` after a comma, as in
            // `[1,]`, fails in digits() as "not JSON".
            return number();
        }
    }
    bool digits()
    {
        if (p == end || *p < '0' || *p > '9')
            return fail(QStringLiteral("not JSON"));
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return true;
    }
    // With `wholeNumbers` (a staged body, whose schemas hold integers only, outside ext_
    // members), a whole number written with a fraction or an exponent is refused: the
    // schemas' integer has neither, and Qt's reader makes 5.004e3 and 5004 alike.
    bool number()
    {
        const unsigned char* start = p;
        if (p != end && *p == '-')
            ++p;
        // A leading 0 must stand alone. For 012 only the 0 is taken, and the caller then refuses
        // the 1 as neither a comma, a closing bracket nor the end.
        if (p != end && *p == '0') {
            ++p;
        } else if (!digits()) {
            return false;
        }
        // Noted before p moves on, since afterwards the value alone could not tell 5004 from
        // 5004.0.
        const bool fractionOrExponent = p != end && (*p == '.' || *p == 'e' || *p == 'E');
        if (p != end && *p == '.') {
            ++p;
            if (!digits())
                return false;
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            if (!digits())
                return false;
        }
        if (!wholeNumbers || !fractionOrExponent || lastName.startsWith("ext_"))
            return true;
        // One that is not whole is the member's own check to name.
        const double value =
            QByteArray(reinterpret_cast<const char*>(start), int(p - start)).toDouble();
        // 5004.5 passes here and is refused later by portError with the member's full path,
        // whereas 5.004e3 equals 5004 and is refused now.
        if (!std::isfinite(value) || std::floor(value) != value)
            return true;
        const unsigned char* after = p;
        // Step back so that the reported byte is the first of the number; `after` keeps its end
        // for quoting at most 24 characters of it.
        p = start;
        fail(QStringLiteral("member \"%1\": %2 is no whole number written as one")
                 .arg(QString::fromUtf8(lastName.left(64)),
                      QString::fromLatin1(reinterpret_cast<const char*>(start), int(qMin<qint64>(after - start, 24)))));
        return false;
    }
    bool hex4(unsigned* out)
    {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i, ++p) {
            if (p == end)
                return fail(QStringLiteral("unexpected end"));
            const unsigned char c = *p;
            unsigned d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return fail(QStringLiteral("bad \\u escape"));
            // Each digit shifts the earlier ones up by four bits: for 00e9 the value goes 0, 0,
            // 14, 14 * 16 + 9 = 233.
            v = v * 16 + d;
        }
        *out = v;
        return true;
    }
    // One UTF-8 sequence starting at p, appended to `out` when given.
    bool utf8(QByteArray* out)
    {
        // Reads *p without a bounds check, so callers must have made sure that p is not at the
        // end. string() does so at the top of its loop.
        const unsigned char c = *p;
        int more = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            more = 0;
            // The lead byte gives the number of continuation bytes and the top bits of the code
            // point. C0 and C1 are left out because they could only start overlong two-byte forms,
            // which is why the later check covers just three and four bytes.
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return fail(QStringLiteral("not valid UTF-8"));
        }
        const unsigned char* start = p++;
        for (int i = 0; i < more; ++i, ++p) {
            // The end is tested before the byte is read, so a sequence cut off by the end of the
            // body is refused rather than read past.
            if (p == end || (*p & 0xC0) != 0x80)
                return fail(QStringLiteral("not valid UTF-8"));
            // Every continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            // The sequence has the right shape but a forbidden value, such as E0 80 80 (0) or ED
            // A0 80 (0xD800), so the reason points at its lead byte.
            p = start;
            return fail(QStringLiteral("not valid UTF-8"));
        }
        if (out)
            out->append(reinterpret_cast<const char*>(start), int(p - start));
        return true;
    }
    // A string; its decoded bytes go to `out` when given (member names).
    bool string(QByteArray* out)
    {
        ++p;  // the opening quote
        while (true) {
            if (p == end)
                return fail(QStringLiteral("unterminated text"));
            const unsigned char c = *p;
            if (c == '"') {
                ++p;
                return true;
            }
            // JSON requires control characters to be escaped; a raw line break or tab inside a
            // text ends the scan here.
            if (c < 0x20)
                return fail(QStringLiteral("control character in a text"));
            if (c != '\\') {
                if (!utf8(out))
                    return false;
                continue;
            }
            ++p;
            if (p == end)
                return fail(QStringLiteral("unterminated text"));
            const unsigned char e = *p++;
            // The two tables run in parallel: a letter's position in kSimple is the position of
            // its decoded byte in kDecoded, so `n` at index 5 gives a line feed. Entries must be
            // added to both at the same place.
            static const char kSimple[] = "\"\\/bfnrt";
            static const char kDecoded[] = "\"\\/\b\f\n\r\t";
            // The test of e against 0 matters: strchr also finds the terminating zero, so a NUL
            // byte after a backslash would otherwise count as a known escape.
            if (const char* s = e ? std::strchr(kSimple, e) : nullptr) {
                if (out)
                    out->append(kDecoded[s - kSimple]);
                continue;
            }
            if (e != 'u')
                return fail(QStringLiteral("bad escape"));
            unsigned cp = 0;
            if (!hex4(&cp))
                return false;
            // A low surrogate is only valid as the second half of a pair, and the branch below
            // consumes it there. Meeting one here means its high half is missing.
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return fail(QStringLiteral("lone surrogate escape"));
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low = 0;
                // The length is checked first because both p[0] and p[1] are read. hex4 then
                // checks the end for itself.
                if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                    return fail(QStringLiteral("lone surrogate escape"));
                p += 2;
                if (!hex4(&low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail(QStringLiteral("lone surrogate escape"));
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            if (out) {
                const uint ucs4 = cp;
                out->append(QString::fromUcs4(&ucs4, 1).toUtf8());
            }
        }
    }
    // A name and its colon, refused when the object had it already.
    bool memberName(QSet<QByteArray>* names)
    {
        if (p == end || *p != '"')
            return fail(QStringLiteral("not JSON"));
        // Remembered so that a repeated name is reported where it starts: `{"a":1,"a":2}` fails at
        // byte 7.
        const unsigned char* nameAt = p;
        QByteArray name;
        if (!string(&name))
            return false;
        if (names->contains(name)) {
            p = nameAt;
            return fail(QStringLiteral("member \"%1\" repeated").arg(QString::fromUtf8(name.left(64))));
        }
        // Inserted only after the check, and kept in lastName for number(), which needs it to
        // exempt ext_ members and to name the member in its reason.
        names->insert(name);
        lastName = name;
        skipSpace();
        if (p == end || *p != ':')
            return fail(QStringLiteral("not JSON"));
        ++p;
        skipSpace();
        return true;
    }
    bool container(int depth, bool isObject)
    {
        // Checked before anything is read or recursed into, so this bound is what limits the stack
        // a hostile or broken body can use. The outermost container has depth 1, so 64 open levels
        // pass and the 65th is refused.
        if (depth > kMaxDepth)
            return fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        const unsigned char close = isObject ? '}' : ']';
        // Setting 0 here tells an empty outer array apart from a body that is no array, which
        // stays at -1.
        if (depth == 1 && !isObject)
            outerEntries_ = 0;
        ++p;
        // The set belongs to this one container, so the same name in a nested or neighbouring
        // object is no repetition: `{"a":{"a":1}}` passes.
        QSet<QByteArray> names;
        skipSpace();
        // An empty container is accepted only here. Inside the loop a value or name must follow,
        // which is how a trailing comma gets refused.
        if (p != end && *p == close) {
            ++p;
            return true;
        }
        while (true) {
            skipSpace();
            if (isObject && !memberName(&names))
                return false;
            if (!value(depth))
                return false;
            // Counted after the value has been read completely, and only for the outermost array;
            // entries of inner arrays are at a greater depth.
            if (depth == 1 && !isObject)
                ++outerEntries_;
            skipSpace();
            if (p != end && *p == ',') {
                ++p;
                continue;
            }
            if (p != end && *p == close) {
                ++p;
                return true;
            }
            return fail(QStringLiteral("not JSON"));
        }
    }

    // These three must stay in this order: members are initialised as declared, and both `end` and
    // `begin` are computed from p.
    const unsigned char* p;
    const unsigned char* end;
    const unsigned char* begin;
    const bool wholeNumbers;
    QString why;
    QByteArray lastName;  // of the member last read: what a number belongs to
    qint64 outerEntries_ = -1;
};

const char kAuto[] = "auto";

bool isAuto(const QJsonValue& v)
{
    return v.isString() && v.toString() == QLatin1String(kAuto);
}

bool isExtension(const QString& name)
{
    return name.startsWith(QLatin1String("ext_"));
}

QString member(const QString& path, const QString& why)
{
    return path + QStringLiteral(": ") + why;
}

// An address member. `orAuto` and `orNull` name the other values its schema allows.
QString addressError(const QString& path, const QJsonValue& v, bool orAuto, bool orNull)
{
    // Null and "auto" are settled before the address is parsed, so that a value some other member
    // would allow gets its own reason rather than "not an IPv4 address".
    if (v.isNull())
        return orNull ? QString() : member(path, QStringLiteral("null is not allowed here"));
    if (!v.isString())
        return member(path, QStringLiteral("must be an address text"));
    const QString text = v.toString();
    if (text == QLatin1String(kAuto))
        return orAuto ? QString() : member(path, QStringLiteral("\"auto\" is not allowed here"));
    if (PatchCheck::isIpv4Address(text))
        return QString();
    if (text.contains(QLatin1Char(':')))
        return member(path, QStringLiteral("an IPv6 address; the card holds IPv4 addresses only"));
    return member(path, QStringLiteral("not an IPv4 address"));
}

// Where a stream goes or comes from: an address a receiver can join, so no "any" and no
// broadcast. `orAuto` and `orNull` as for addressError.
QString joinableError(const QString& path, const QJsonValue& v, bool orAuto, bool orNull)
{
    const QString why = addressError(path, v, orAuto, orNull);
    // Only a real address goes on to the joinable check; an allowed "auto" or null has no address
    // to look at and passes with the empty reason.
    if (!why.isEmpty() || isAuto(v) || v.isNull())
        return why;
    if (!PatchCheck::isJoinableAddress(v.toString()))
        return member(path, QStringLiteral("%1 is no unicast or multicast address").arg(v.toString()));
    return QString();
}

// "auto" always passes. `lowest` is 1 for a destination port and 0 for a source port, so 0 is
// refused for the first as "0 is outside 1-65535" and passes for the second.
QString portError(const QString& path, const QJsonValue& v, int lowest)
{
    if (isAuto(v))
        return QString();
    const QString range = QStringLiteral("%1-65535").arg(lowest);
    if (!v.isDouble())
        return member(path, QStringLiteral("must be a whole number %1 or \"auto\"").arg(range));
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, so wholeness has to be tested before the range; otherwise
    // 5004.5 would pass as lying inside it.
    if (!std::isfinite(d) || std::floor(d) != d)
        return member(path, QStringLiteral("not a whole number"));
    if (d < lowest || d > 65535)
        return member(path, QStringLiteral("%1 is outside %2").arg(qint64(d)).arg(range));
    return QString();
}

QString textOrNullError(const QString& path, const QJsonValue& v)
{
    return v.isString() || v.isNull() ? QString() : member(path, QStringLiteral("must be a text or null"));
}

// What a sender_id or receiver_id may be: it goes into the IS-04 subscription as it stands,
// and a registry refuses a resource whose subscription names no UUID.
QString peerIdError(const QString& path, const QJsonValue& v)
{
    // Anchored whole: "$" alone would let a newline after it through.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // Null passes, as it names no peer. Otherwise the text must match whole: version digit 1 to 5,
    // variant digit 8, 9, a or b, and no upper-case letters.
    if (v.isNull())
        return QString();
    if (!v.isString() || !uuid.match(v.toString()).hasMatch())
        return member(path, QStringLiteral("must be a lower-case UUID or null"));
    return QString();
}

// JSON text of a value for a reason, cut short: a refused body may be large.
QString shown(const QJsonValue& v)
{
    // QJsonDocument holds only an array or object at its top, so the value is wrapped in an array
    // and the two brackets are cut off again: [5004] becomes 5004, and a text keeps its quotes.
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    const QString inner = QString::fromUtf8(text.mid(1, text.size() - 2));
    return inner.size() > 64 ? inner.left(64) + QStringLiteral("...") : inner;
}

// One member against its constraint object as /constraints serves it. "auto" resolves to a
// value of the card's that the constraints list, and null is no value: both pass.
QString constraintError(const QString& path, const QJsonValue& v, const QJsonObject& constraint)
{
    // Must come first: "auto" would otherwise fail an enum of real addresses or a pattern. A
    // member without constraints arrives as an empty object, and none of the tests below then
    // applies.
    if (isAuto(v) || v.isNull())
        return QString();
    const QJsonValue allowed = constraint.value(QLatin1String("enum"));
    // The match is by JSON value and type, so the text "5004" does not match a listed number 5004.
    if (allowed.isArray() && !allowed.toArray().contains(v)) {
        QStringList values;
        for (const QJsonValue& one : allowed.toArray())
            values.append(shown(one));
        return member(path, QStringLiteral("%1 is not among the values the constraints allow: %2")
                                .arg(shown(v), values.join(QStringLiteral(", "))));
    }
    const QJsonValue lowest = constraint.value(QLatin1String("minimum"));
    const QJsonValue highest = constraint.value(QLatin1String("maximum"));
    // Either bound may be absent and is then not tested; both are inclusive. With 5000 and 5010,
    // 5010 passes and 4999 is refused.
    if (v.isDouble() && ((lowest.isDouble() && v.toDouble() < lowest.toDouble()) ||
                         (highest.isDouble() && v.toDouble() > highest.toDouble())))
        return member(path, QStringLiteral("%1 is outside the %2-%3 the constraints allow")
                                .arg(shown(v), lowest.isDouble() ? shown(lowest) : QString(),
                                     highest.isDouble() ? shown(highest) : QString()));
    const QJsonValue pattern = constraint.value(QLatin1String("pattern"));
    if (v.isString() && pattern.isString() &&
        !QRegularExpression(pattern.toString()).match(v.toString()).hasMatch())
        return member(path, QStringLiteral("%1 does not match the pattern the constraints give: %2")
                                .arg(shown(v), pattern.toString()));
    return QString();
}

QString boolError(const QString& path, const QJsonValue& v)
{
    return v.isBool() ? QString() : member(path, QStringLiteral("must be true or false"));
}

// Members the schemas know but this node does not list in its constraints.
bool isUnlistedRtpMember(const QString& name)
{
    return name.startsWith(QLatin1String("fec")) || name.startsWith(QLatin1String("rtcp_"));
}

// Checks one leg in two steps: the schema test picked by name and direction, then the constraint
// of the same name. The first member that fails ends the loop, so one reason is returned even if
// several members are wrong.
QString legError(const QString& path, const QJsonObject& leg, bool isSender, const QJsonObject& constraints)
{
    for (auto it = leg.begin(); it != leg.end(); ++it) {
        const QString name = it.key();
        const QString at = path + QLatin1Char('.') + name;
        const QJsonValue v = it.value();
        QString why;
        // Extension members skip both steps, including the constraints, and so are accepted with
        // whatever value they have.
        if (isExtension(name))
            continue;
        if (name == QLatin1String("rtp_enabled"))
            why = boolError(at, v);
        else if (name == QLatin1String("destination_port"))
            why = portError(at, v, 1);
        else if (isSender && name == QLatin1String("source_port"))
            why = portError(at, v, 0);
        else if (isSender && name == QLatin1String("source_ip"))
            why = addressError(at, v, true, false);
        else if (isSender && name == QLatin1String("destination_ip"))
            why = joinableError(at, v, true, false);
        else if (!isSender && (name == QLatin1String("source_ip") || name == QLatin1String("multicast_ip")))
            why = joinableError(at, v, false, true);
        else if (!isSender && name == QLatin1String("interface_ip"))
            why = addressError(at, v, true, false);
        else if (isUnlistedRtpMember(name))
            why = member(at, QStringLiteral("not among the parameters this node's constraints list"));
        else
            why = member(at, isSender ? QStringLiteral("not a parameter of a sender leg")
                                      : QStringLiteral("not a parameter of a receiver leg"));
        // Constraints are looked at only once the type is right, so a wrongly typed value gets the
        // schema reason instead of a confusing one about an enum or range.
        if (why.isEmpty())
            why = constraintError(at, v, constraints.value(name).toObject());
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

bool isRequestedTime(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // At least one digit is needed on each side, so ":5" and "5:" are refused. A missing colon
    // gives -1 and fails here as well.
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    for (int i = 0; i < text.size(); ++i) {
        // Only the first colon is exempt, so a second one, as in "1:2:3", is refused along with
        // signs and spaces. The size of either number is not limited here.
        if (i != colon && (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')))
            return false;
    }
    return true;
}

// Looks at each member by itself, then at mode and requested_time together. A mode that is absent
// is not the same as null: with no mode, a requested_time text passes.
QString activationError(const QJsonValue& v)
{
    if (!v.isObject())
        return member(QStringLiteral("activation"), QStringLiteral("must be an object"));
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString at = QStringLiteral("activation.") + it.key();
        const QJsonValue value = it.value();
        if (it.key() == QLatin1String("mode")) {
            if (value.isNull())
                continue;
            const QString mode = value.toString();
            if (!value.isString() || (mode != QLatin1String("activate_immediate") &&
                                      mode != QLatin1String("activate_scheduled_absolute") &&
                                      mode != QLatin1String("activate_scheduled_relative")))
                return member(at, QStringLiteral("must be activate_immediate, activate_scheduled_absolute, "
                                                 "activate_scheduled_relative or null"));
        } else if (it.key() == QLatin1String("requested_time")) {
            if (!value.isNull() && !(value.isString() && isRequestedTime(value.toString())))
                return member(at, QStringLiteral("must be a seconds:nanoseconds text or null"));
        } else if (it.key() == QLatin1String("activation_time")) {
            // The node's own answer carries it: a staged body sent back is
            // no error. Its value is never taken.
            const QString why = textOrNullError(at, value);
            if (!why.isEmpty())
                return why;
        } else {
            return member(at, QStringLiteral("not a member of activation"));
        }
    }
    // A scheduled mode's need of a time is the staged transport's to check: the mode may be
    // the one staged before.
    if (o.contains(QLatin1String("mode")) && o.value(QLatin1String("mode")).isNull() &&
        o.value(QLatin1String("requested_time")).isString())
        return member(QStringLiteral("activation.requested_time"),
                      QStringLiteral("must be null or absent when the mode is null"));
    return QString();
}

// Takes only `data` and `type`, each a text or null. Whether the data is an SDP is left to
// sdpTextError.
QString transportFileError(const QJsonValue& v)
{
    if (!v.isObject())
        return member(QStringLiteral("transport_file"), QStringLiteral("must be an object"));
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString at = QStringLiteral("transport_file.") + it.key();
        if (it.key() != QLatin1String("data") && it.key() != QLatin1String("type"))
            return member(at, QStringLiteral("not a member of transport_file"));
        const QString why = textOrNullError(at, it.value());
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

}  // namespace

QString PatchCheck::bodyError(const QByteArray& body)
{
    return BodyScanner(body).run();
}

QString PatchCheck::stagedBodyError(const QByteArray& body)
{
    return BodyScanner(body, true).run();
}

QString PatchCheck::bulkBodyError(const QByteArray& body, int maxEntries, const QString& kindPlural)
{
    BodyScanner scanner(body, true);
    const QString why = scanner.run();
    if (!why.isEmpty())
        return why;
    // A body that is no array reports -1 entries and so stays below the limit.
    if (scanner.outerEntries() > maxEntries)
        return QStringLiteral("body: %1 entries, more than the %2 %3 of this node")
            .arg(scanner.outerEntries())
            .arg(maxEntries)
            .arg(kindPlural);
    return QString();
}

// Accepts a partial set of parameters: only members that are present are checked, and an empty
// object passes. Any name not handled below is refused, so a new staged member needs a branch
// here.
QString PatchCheck::stageError(const QJsonObject& params, bool isSender, const QJsonArray& constraints)
{
    const int maxLegs = constraints.size();
    // The peer is the opposite end: a sender names a receiver_id and a receiver a sender_id. The
    // other one falls through to the "not a member" reason.
    const QLatin1String peer = isSender ? QLatin1String("receiver_id") : QLatin1String("sender_id");
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString name = it.key();
        const QJsonValue v = it.value();
        QString why;
        if (name == peer) {
            why = peerIdError(name, v);
        } else if (name == QLatin1String("master_enable")) {
            why = boolError(name, v);
        } else if (name == QLatin1String("activation")) {
            why = activationError(v);
        } else if (!isSender && name == QLatin1String("transport_file")) {
            why = transportFileError(v);
        } else if (name == QLatin1String("transport_params")) {
            if (!v.isArray())
                return member(name, QStringLiteral("must be an array of legs"));
            const QJsonArray legs = v.toArray();
            // Fewer legs than the constraints list are fine, more are not. This bound is also what
            // keeps constraints.at(i) below within its array.
            if (legs.size() > maxLegs)
                return member(name, QStringLiteral("%1 legs, but the constraints list %2")
                                        .arg(legs.size())
                                        .arg(maxLegs));
            // The condition on `why` stops at the first bad leg, so a later good leg cannot
            // overwrite the reason with an empty one.
            for (int i = 0; i < legs.size() && why.isEmpty(); ++i) {
                const QString at = QStringLiteral("transport_params[%1]").arg(i);
                if (!legs.at(i).isObject())
                    return member(at, QStringLiteral("must be an object"));
                why = legError(at, legs.at(i).toObject(), isSender, constraints.at(i).toObject());
            }
        } else {
            why = member(name, isSender ? QStringLiteral("not a member of a sender's staged parameters")
                                        : QStringLiteral("not a member of a receiver's staged parameters"));
        }
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString PatchCheck::sdpTextError(const QString& sdp)
{
    // Empty parts are kept so that i + 1 remains the real line number in a reason, and so that a
    // final line break merely yields an empty last line, which passes.
    const QStringList lines = sdp.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty text also fails here, since split() still returns one empty line for it.
        if (i == 0 && line != QLatin1String("v=0"))
            return QStringLiteral("transport_file.data: not an SDP: line 1 is not \"v=0\"");
        // Only the shape is tested: one lower-case letter, then "=". "a=" passes with an empty
        // value, while " a=x" with a leading space does not.
        const bool typed = line.size() >= 2 && line[0] >= QLatin1Char('a') && line[0] <= QLatin1Char('z') &&
                           line[1] == QLatin1Char('=');
        if (!line.isEmpty() && !typed)
            return QStringLiteral("transport_file.data: not an SDP: line %1 is not a \"<letter>=<value>\" line")
                .arg(i + 1);
    }
    return QString();
}

QString PatchCheck::sdpPortError(const QString& port, const QString& line)
{
    bool ok = false;
    const int n = port.toInt(&ok);
    // toInt takes a sign and leading zeros; a port is plain digits.
    bool digitsOnly = !port.isEmpty() && port.size() <= 5;
    for (const QChar c : port)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (ok && digitsOnly && n >= 1 && n <= 65535)
        return QString();
    return QStringLiteral("transport_file.data: %1: media port \"%2\" is not a port number 1-65535")
        .arg(line, port.left(16));
}

QString PatchCheck::sdpAddressError(const QString& address, const QString& line)
{
    if (isIpv4Address(address))
        return QString();
    if (address.contains(QLatin1Char(':')))
        return QStringLiteral("transport_file.data: %1: an IPv6 address; the card holds IPv4 addresses only").arg(line);
    return QStringLiteral("transport_file.data: %1: \"%2\" is not an IPv4 address").arg(line, address.left(40));
}

namespace {

// Shared by the three public body builders below, so their answers differ only in code and error
// text, with the detailed reason under "debug".
QByteArray errorJson(int code, const QString& error, const QString& why)
{
    const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("debug"), why},
                           {QStringLiteral("error"), error}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

}  // namespace

QByteArray PatchCheck::refusalBody(const QString& why)
{
    return errorJson(400, QStringLiteral("bad parameters"), why);
}

QByteArray PatchCheck::cardRefusalBody(const QString& why)
{
    return errorJson(500, QStringLiteral("activation not taken by the card"), why);
}

QByteArray PatchCheck::unavailableBody(const QString& why)
{
    return errorJson(503, QStringLiteral("service unavailable"), why);
}

QString PatchCheck::legConstraintsError(const QString& path, const QJsonObject& leg, const QJsonObject& constraints)
{
    // Unlike legError, this makes no check of names or types: a member for which `constraints` has
    // no entry passes.
    for (auto it = leg.begin(); it != leg.end(); ++it) {
        const QString why =
            constraintError(path + QLatin1Char('.') + it.key(), it.value(), constraints.value(it.key()).toObject());
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

bool PatchCheck::isJoinableAddress(const QString& text)
{
    // Has to run first: it guarantees four numeric parts, which the indexing below relies on.
    if (!isIpv4Address(text))
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    const int first = parts[0].toInt();
    const bool controlBlock = first == 224 && parts[1] == QLatin1String("0") && parts[2] == QLatin1String("0");
    return first != 0 && first != 127 && first < 240 && !controlBlock;
}

bool PatchCheck::isIpv4Address(const QString& text)
{
    // Empty parts are kept so that "1.2.3." splits into four parts and fails on the empty last
    // one, and "1..2.3.4" fails on the count of five.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        // Three digits at most keep v at 999 or below, so it cannot overflow. A single "0" is
        // fine, but "01" is refused because some readers take a leading zero as octal.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part[0] == QLatin1Char('0')))
            return false;
        int v = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255)
            return false;
    }
    return true;
}
