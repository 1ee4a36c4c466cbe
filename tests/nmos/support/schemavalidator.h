#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

// A small JSON-schema (draft 4) validator for the resource tests. Keywords:
// type, properties, patternProperties, additionalProperties, required, enum,
// pattern, items, minItems, uniqueItems, $ref (file and JSON pointer), allOf,
// anyOf, oneOf, not, minimum, maximum, format "uuid". Other keywords are
// ignored, as an unknown format is.
class SchemaValidator {
public:
    // `dir` holds the schema files; $ref names resolve against it.
    explicit SchemaValidator(const QString& dir);

    // Errors found, each "<json path>: <reason>"; empty when `value` is valid
    // against the schema file `file`. A missing or unparsable schema file is
    // an error too.
    QStringList validate(const QJsonValue& value, const QString& file);

private:
    bool check(const QJsonValue& v, const QJsonObject& schema, const QString& file, const QString& path,
               QStringList& errors, int depth);
    bool resolve(const QString& ref, const QString& baseFile, QJsonObject& schema, QString& file, QString& why);
    bool loadFile(const QString& file, QJsonObject& root, QString& why);

    QString dir;
    QMap<QString, QJsonObject> cache;
};
