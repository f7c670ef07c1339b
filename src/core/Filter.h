#pragma once

#include <QString>

#include <memory>

class Table;

// A compiled filter expression of the table dialect: field names (bracketed
// too), quoted literals converted to the field's type, integers, Wahr/Falsch,
// NULL, Year/Month/Day, integer subtraction, the six comparisons, a trailing
// '*' for prefix matches, and/or/not and parentheses.
class FilterExpr
{
public:
    struct Node;

    ~FilterExpr();
    // nullptr and a German message in *error when the text does not parse,
    // names a missing field or holds a literal of the wrong kind.
    static std::unique_ptr<FilterExpr> parse(const QString &text, const Table &table, bool caseInsensitive,
                                             QString *error);
    bool matches(const Table &table, int slot) const;

private:
    FilterExpr() = default;
    std::unique_ptr<Node> m_root;
};
