/*
 * Checks a JSON value against schema files from one directory and returns the violations as text,
 * each led by the path of the value concerned; an empty list means the value passed. validate()
 * gets the root schema from loadFile(), which caches parsed files, and check() then descends
 * through value and schema together. A $ref goes through resolve() and may lead into another file,
 * so the current file name travels with the schema. Keywords that check() does not read have no
 * effect.
 */
#include "tests/nmos/support/schemavalidator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {
// A $ref can lead back to itself without going deeper into the value; this limit is what ends such
// a recursion.
const int kMaxDepth = 64;

// An unknown type name matches nothing, so a misspelt type in a schema shows up as a failure.
bool hasType(const QJsonValue& v, const QString& type)
{
    if (type == QLatin1String("object"))
        return v.isObject();
    if (type == QLatin1String("array"))
        return v.isArray();
    if (type == QLatin1String("string"))
        return v.isString();
    if (type == QLatin1String("boolean"))
        return v.isBool();
    if (type == QLatin1String("null"))
        return v.isNull();
    if (type == QLatin1String("number"))
        return v.isDouble();
    // JSON numbers are doubles here, so 5.0 counts as an integer and 5.5 does not.
    if (type == QLatin1String("integer"))
        return v.isDouble() && std::floor(v.toDouble()) == v.toDouble();
    return false;
}

QString shortText(const QJsonValue& v)
{
    QString t = v.isString() ? v.toString()
                : v.isObject() ? QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))
                : v.isArray()  ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                               : v.toVariant().toString();
    // A text of 60 characters stays whole; one of 61 is cut to 60 plus the dots.
    return t.size() > 60 ? t.left(60) + QStringLiteral("...") : t;
}
}  // namespace

SchemaValidator::SchemaValidator(const QString& schemaDir) : dir(schemaDir) {}

// A root schema that cannot be loaded gives one error, the reason, and the value is not looked at.
QStringList SchemaValidator::validate(const QJsonValue& value, const QString& file)
{
    QStringList errors;
    QJsonObject root;
    QString why;
    if (!loadFile(file, root, why))
        return {why};
    check(value, root, file, QStringLiteral("$"), errors, 0);
    return errors;
}

// On false, `why` holds the reason and `root` is untouched. Only parsed files enter the cache, so
// a file that failed is read again on the next call.
bool SchemaValidator::loadFile(const QString& file, QJsonObject& root, QString& why)
{
    auto it = cache.constFind(file);
    if (it != cache.constEnd()) {
        root = it.value();
        return true;
    }
    QFile f(dir + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("schema %1: cannot open").arg(file);
        return false;
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (!doc.isObject()) {
        why = QStringLiteral("schema %1: %2").arg(file, err.errorString());
        return false;
    }
    root = doc.object();
    cache.insert(file, root);
    return true;
}

// Splits a reference at '#'. "x.json#/definitions/a" gives file "x.json" and the steps
// "definitions" and "a"; "#/definitions/a" stays in baseFile; "x.json" alone means the whole file.
bool SchemaValidator::resolve(const QString& ref, const QString& baseFile, QJsonObject& schema, QString& file,
                              QString& why)
{
    const int hash = ref.indexOf(QLatin1Char('#'));
    file = hash < 0 ? ref : ref.left(hash);
    if (file.isEmpty())
        file = baseFile;
    QJsonObject root;
    if (!loadFile(file, root, why))
        return false;
    QJsonValue at = root;
    const QString pointer = hash < 0 ? QString() : ref.mid(hash + 1);
    for (const QString& part : pointer.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // toObject() on anything but an object gives an empty one, so a step through a scalar or
        // an array ends as a missing part.
        at = at.toObject().value(part);
        if (at.isUndefined()) {
            why = QStringLiteral("schema %1: no %2").arg(file, pointer);
            return false;
        }
    }
    schema = at.toObject();
    return true;
}

// Appends to `errors` and returns true if this call added none. It goes on after a failure, so one
// pass can report several violations of the same value.
bool SchemaValidator::check(const QJsonValue& v, const QJsonObject& schema, const QString& file,
                            const QString& path, QStringList& errors, int depth)
{
    // The list may already hold errors of sibling values, so the result depends on growth, not on
    // emptiness.
    const int before = errors.size();
    auto fail = [&](const QString& why) { errors << path + QStringLiteral(": ") + why; };
    if (depth > kMaxDepth) {
        fail(QStringLiteral("schema nesting too deep"));
        return false;
    }

    // A $ref replaces the schema: keywords beside it are not read. The target is checked with its
    // own file as base, so that its local references resolve there.
    if (schema.contains(QLatin1String("$ref"))) {
        QJsonObject target;
        QString targetFile, why;
        if (!resolve(schema.value(QLatin1String("$ref")).toString(), file, target, targetFile, why)) {
            fail(why);
            return false;
        }
        return check(v, target, targetFile, path, errors, depth + 1);
    }

    // A wrong type does not end the check; the blocks below go by the value's actual type, so
    // keywords for other types are skipped.
    const QJsonValue type = schema.value(QLatin1String("type"));
    if (type.isString() && !hasType(v, type.toString()))
        fail(QStringLiteral("not of type %1: %2").arg(type.toString(), shortText(v)));
    if (type.isArray()) {
        bool any = false;
        for (const QJsonValue& t : type.toArray())
            any = any || hasType(v, t.toString());
        if (!any)
            fail(QStringLiteral("none of the allowed types: %1").arg(shortText(v)));
    }

    if (schema.contains(QLatin1String("enum")) && !schema.value(QLatin1String("enum")).toArray().contains(v))
        fail(QStringLiteral("not in enum: %1").arg(shortText(v)));

    if (v.isString()) {
        const QString s = v.toString();
        // The pattern may match anywhere in the string; a schema that means the whole string needs
        // ^ and $.
        if (schema.contains(QLatin1String("pattern"))) {
            const QRegularExpression re(schema.value(QLatin1String("pattern")).toString());
            if (!re.isValid())
                fail(QStringLiteral("bad pattern in schema %1").arg(file));
            else if (!re.match(s).hasMatch())
                fail(QStringLiteral("does not match %1: %2").arg(re.pattern(), s));
        }
        // "uuid" is the one format tested, in lower case only.
        if (schema.value(QLatin1String("format")).toString() == QLatin1String("uuid")) {
            static const QRegularExpression uuid(
                QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
            if (!uuid.match(s).hasMatch())
                fail(QStringLiteral("not a uuid: %1").arg(s));
        }
    }

    // Both limits are inclusive: a value equal to the minimum or maximum passes.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (schema.contains(QLatin1String("minimum")) && d < schema.value(QLatin1String("minimum")).toDouble())
            fail(QStringLiteral("below minimum: %1").arg(d));
        if (schema.contains(QLatin1String("maximum")) && d > schema.value(QLatin1String("maximum")).toDouble())
            fail(QStringLiteral("above maximum: %1").arg(d));
    }

    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        if (schema.contains(QLatin1String("minItems")) && a.size() < schema.value(QLatin1String("minItems")).toInt())
            fail(QStringLiteral("fewer than %1 items").arg(schema.value(QLatin1String("minItems")).toInt()));
        if (schema.value(QLatin1String("uniqueItems")).toBool()) {
            // Compares each pair once. Three equal items give three errors, for 0 and 1, 0 and 2,
            // and 1 and 2.
            for (int i = 0; i < a.size(); ++i) {
                for (int j = i + 1; j < a.size(); ++j) {
                    if (a.at(i) == a.at(j))
                        fail(QStringLiteral("items %1 and %2 are equal").arg(i).arg(j));
                }
            }
        }
        const QJsonValue items = schema.value(QLatin1String("items"));
        if (items.isObject()) {
            for (int i = 0; i < a.size(); ++i)
                check(a.at(i), items.toObject(), file, path + QStringLiteral("[%1]").arg(i), errors, depth + 1);
        }
    }

    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (const QJsonValue& r : schema.value(QLatin1String("required")).toArray()) {
            if (!o.contains(r.toString()))
                fail(QStringLiteral("missing required member %1").arg(r.toString()));
        }
        const QJsonObject props = schema.value(QLatin1String("properties")).toObject();
        const QJsonObject patternProps = schema.value(QLatin1String("patternProperties")).toObject();
        const QJsonValue additional = schema.value(QLatin1String("additionalProperties"));
        // A member found in properties is still tested against each matching pattern and has to
        // satisfy them all. additionalProperties applies only to members that neither of them
        // matched, and leaving it out allows those.
        for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
            const QString memberPath = path + QLatin1Char('.') + it.key();
            bool matched = false;
            if (props.contains(it.key())) {
                matched = true;
                check(it.value(), props.value(it.key()).toObject(), file, memberPath, errors, depth + 1);
            }
            for (auto p = patternProps.constBegin(); p != patternProps.constEnd(); ++p) {
                if (QRegularExpression(p.key()).match(it.key()).hasMatch()) {
                    matched = true;
                    check(it.value(), p.value().toObject(), file, memberPath, errors, depth + 1);
                }
            }
            if (!matched && additional.isBool() && !additional.toBool())
                fail(QStringLiteral("member %1 not allowed").arg(it.key()));
            if (!matched && additional.isObject())
                check(it.value(), additional.toObject(), file, memberPath, errors, depth + 1);
        }
    }

    // These errors go straight into the caller's list, since every branch has to hold.
    for (const QJsonValue& sub : schema.value(QLatin1String("allOf")).toArray())
        check(v, sub.toObject(), file, path, errors, depth + 1);

    // Each branch gets a list of its own, so a failed alternative does not fail the value; its
    // errors serve only as the explanation if the whole group fails.
    auto countPassing = [&](const QJsonArray& subs, QStringList& why) {
        int passing = 0;
        for (const QJsonValue& sub : subs) {
            QStringList e;
            if (check(v, sub.toObject(), file, path, e, depth + 1))
                ++passing;
            else
                why << e;
        }
        return passing;
    };
    if (schema.contains(QLatin1String("anyOf"))) {
        QStringList why;
        if (countPassing(schema.value(QLatin1String("anyOf")).toArray(), why) == 0)
            fail(QStringLiteral("matches no anyOf branch (%1)").arg(why.join(QStringLiteral("; "))));
    }
    if (schema.contains(QLatin1String("oneOf"))) {
        QStringList why;
        const int n = countPassing(schema.value(QLatin1String("oneOf")).toArray(), why);
        // Both 0 and 2 or more passing branches are failures; the text in brackets comes from the
        // failed branches only.
        if (n != 1)
            fail(QStringLiteral("matches %1 oneOf branches, not 1 (%2)").arg(n).arg(why.join(QStringLiteral("; "))));
    }
    if (schema.contains(QLatin1String("not"))) {
        // Errors are the wanted outcome here, so they are collected and dropped.
        QStringList ignored;
        if (check(v, schema.value(QLatin1String("not")).toObject(), file, path, ignored, depth + 1))
            fail(QStringLiteral("matches a schema it must not"));
    }
    return errors.size() == before;
}
