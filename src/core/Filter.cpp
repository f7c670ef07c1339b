/*
 * Parses a user's filter expression over a Table into a tree of nodes, then evaluates that tree
 * for one record slot at a time. The Parser reads one token ahead and descends from or, to and, to
 * not or parentheses, to a comparison, to an operand. Each comparison becomes the cheapest node
 * that fits: a null test, a field-against-literal node or a generic node that evaluates both
 * sides. Literals are converted to the other side's field type while parsing, so evaluation never
 * parses text. Chains of four or more equalities under or, or inequalities under and, on one field
 * collapse into a hash-set look-up.
 */
#include "core/Filter.h"

#include "core/MessageText.h"
#include "core/Money.h"
#include "core/Table.h"

#include <QCoreApplication>

#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

namespace {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// One side of a comparison: a field, a literal, null, a date part of a date field, or an integer
// subtraction. field holds the field index for Field and for the three date parts.
struct Operand
{
    enum class Kind { Field, Literal, Null, Year, Month, Day, Sub };
    Kind kind = Kind::Literal;
    int field = -1;
    Value literal; // Literal: after conversion to the other side's type
    QString quoted; // the raw text of a quoted literal
    bool isQuoted = false;
    bool isNumber = false;
    // Sub: the first term minus each of the others, left to right. Kept flat,
    // so a chain of thousands of terms costs no recursion depth.
    std::vector<Operand> terms;

    // Integer results (functions, subtraction) behave as an integer field.
    bool isIntegerExpr() const
    {
        return kind == Kind::Year || kind == Kind::Month || kind == Kind::Day || kind == Kind::Sub;
    }
};

// Null results propagate. A missing field value, an invalid date, any null term or a difference
// outside the 32-bit range all yield a null Value, and every node treats that as no match.
Value evalOperand(const Operand &o, const Table &t, int slot)
{
    switch (o.kind) {
    case Operand::Kind::Field:
        return t.slotValue(slot, o.field);
    case Operand::Kind::Literal:
        return o.literal;
    case Operand::Kind::Null:
        return Value();
    case Operand::Kind::Year:
    case Operand::Kind::Month:
    case Operand::Kind::Day: {
        const QDate d = t.slotValue(slot, o.field).toDate();
        if (!d.isValid())
            return Value();
        return Value::integer(o.kind == Operand::Kind::Year        ? d.year()
                                  : o.kind == Operand::Kind::Month ? d.month()
                                                                   : d.day());
    }
    case Operand::Kind::Sub: {
        // the terms themselves are never subtractions
        const Value first = evalOperand(o.terms.front(), t, slot);
        if (first.isNull())
            return Value();
        // Worked example: the terms 10, 3 and 2 give 10 − 3 = 7, then 7 − 2 = 5. The running
        // difference is qint64, so each step can be checked against the qint32 bounds before it
        // could wrap.
        qint64 d = first.toInt();
        for (size_t i = 1; i < o.terms.size(); ++i) {
            const Value y = evalOperand(o.terms[i], t, slot);
            if (y.isNull())
                return Value();
            d -= qint64(y.toInt());
            if (d < std::numeric_limits<qint32>::min() || d > std::numeric_limits<qint32>::max())
                return Value(); // out of range compares as nothing
        }
        return Value::integer(qint32(d));
    }
    }
    return Value();
}

// <0, 0, >0; *comparable false when the kinds do not compare.
int compareValues(const Value &x, const Value &y, bool ci, bool *comparable)
{
    *comparable = true;
    using K = Value::Kind;
    // If either side is text, both are compared through their text forms, with case folding when
    // ci is set.
    if (x.kind() == K::Text || y.kind() == K::Text) {
        const int c = x.toText().compare(y.toText(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c;
    }
    // Values of the same kind compare their raw stored numbers. A Money and Integer mix is brought
    // to money units first, and an Integer and Boolean mix compares raw numbers. Any other mix is
    // reported as not comparable, which every caller turns into no match.
    qint64 a = x.rawNumber(), b = y.rawNumber();
    if (x.kind() != y.kind()) {
        if ((x.kind() == K::Money || y.kind() == K::Money) && (x.kind() == K::Integer || y.kind() == K::Integer)) {
            a = x.toMoney();
            b = y.toMoney();
        } else if (!((x.kind() == K::Integer || x.kind() == K::Boolean) &&
                     (y.kind() == K::Integer || y.kind() == K::Boolean))) {
            *comparable = false;
            return 0;
        }
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Maps a three-way result onto the operator; for example, c = −1 with Le gives true.
bool applyOp(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

struct FilterExpr::Node
{
    virtual ~Node() = default;
    virtual bool eval(const Table &t, int slot) const = 0;
};

namespace {

using Node = FilterExpr::Node;

// Stops at the first false item; the parser gives it at least two items.
struct AndNode : Node
{
    std::vector<std::unique_ptr<Node>> items;
    bool eval(const Table &t, int slot) const override
    {
        for (const auto &n : items)
            if (!n->eval(t, slot))
                return false;
        return true;
    }
};

// Stops at the first true item.
struct OrNode : Node
{
    std::vector<std::unique_ptr<Node>> items;
    bool eval(const Table &t, int slot) const override
    {
        for (const auto &n : items)
            if (n->eval(t, slot))
                return true;
        return false;
    }
};

// Inverts its inner node, so a comparison that fails on a missing value becomes true. For example,
// not [Ort] = 'Bonn' matches records with no Ort.
struct NotNode : Node
{
    std::unique_ptr<Node> inner;
    bool eval(const Table &t, int slot) const override { return !inner->eval(t, slot); }
};

// field <op> constant: the common case, kept free of copies.
struct FieldLiteralNode : Node
{
    int field = -1;
    Op op = Op::Eq;
    Value literal;
    bool prefix = false; // 'Mül*'
    bool ci = false;
    bool text = false; // a text field: read in place
    // a stored number, day, amount or yes/no against a literal of its kind:
    // the numbers compare as they are
    bool plainNumber = false;
    // Three paths are chosen at parse time. plainNumber compares stored numbers without building a
    // Value, text reads a view of the stored text, and the rest compares whole Values through
    // compareValues.
    bool eval(const Table &t, int slot) const override
    {
        const RecordRef rec = t.record(slot);
        if (plainNumber) {
            // A null field never matches, whatever the operator, including <>.
            if (rec.isNull(field))
                return false;
            const qint64 a = rec.number(field), b = literal.rawNumber();
            return applyOp(op, a < b ? -1 : (a > b ? 1 : 0));
        }
        if (text) {
            const QStringView text = rec.text(field);
            // An empty text counts as no value and matches nothing.
            if (text.isEmpty())
                return false;
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString &lit = literal.rawText();
            // For a prefix, = and <> test startsWith, while the ordering operators compare only
            // the first lit.size() characters. For example, 'Mül*' with > against Müller compares
            // Mül with Mül, gets 0 and returns false.
            if (prefix) {
                const bool starts = text.startsWith(lit, cs);
                if (op == Op::Eq)
                    return starts;
                if (op == Op::Ne)
                    return !starts;
                return applyOp(op, QStringView(text).left(lit.size()).compare(lit, cs));
            }
            return applyOp(op, text.compare(lit, cs));
        }
        const Value v = rec.value(field);
        if (v.isNull())
            return false;
        bool comparable = true;
        const int c = compareValues(v, literal, ci, &comparable);
        return comparable && applyOp(op, c);
    }
};

struct NullNode : Node
{
    Operand operand;
    bool wantNull = true;
    // With wantNull false (from <>), the node holds exactly where the operand has a value.
    bool eval(const Table &t, int slot) const override { return evalOperand(operand, t, slot).isNull() == wantNull; }
};

struct GenericNode : Node
{
    Operand a, b;
    Op op = Op::Eq;
    bool ci = false;
    bool eval(const Table &t, int slot) const override
    {
        // Both sides are evaluated per slot; a null side fails every operator, and kinds that do
        // not compare fail too.
        const Value x = evalOperand(a, t, slot);
        const Value y = evalOperand(b, t, slot);
        if (x.isNull() || y.isNull())
            return false;
        bool comparable = true;
        const int c = compareValues(x, y, ci, &comparable);
        return comparable && applyOp(op, c);
    }
};

// Long chains "ID<>1 and ID<>3 and ..." (or "ID=1 or ID=3 ...") become one set look-up.
struct SetNode : Node
{
    int field = -1;
    // It is false for chains joined by and, where the set holds the excluded values.
    bool member = true; // true: field in set; false: field not in set
    bool ci = false;
    std::unordered_set<qint64> numbers;
    std::unordered_set<QString> texts;
    // A null value matches in neither mode, as each separate comparison would have given. Texts
    // are case folded when ci is set, the same folding used when the set was filled.
    bool eval(const Table &t, int slot) const override
    {
        const Value v = t.record(slot).value(field);
        if (v.isNull())
            return false;
        bool found;
        if (v.kind() == Value::Kind::Text)
            found = texts.count(ci ? v.rawText().toCaseFolded() : v.rawText()) > 0;
        else
            found = numbers.count(v.rawNumber()) > 0;
        return found == member;
    }
};

// A recursive-descent parser with one token of look-ahead in m_tok. Each parse function starts at
// the current token and leaves m_tok on the first token it did not use. Errors go through fail,
// and callers stop on a null or false result.
class Parser
{
public:
    Parser(const QString &text, const Table &table, bool ci) : m_s(text), m_table(table), m_ci(ci) {}

    std::unique_ptr<Node> run(QString *error)
    {
        // Loads the first token. A token left over after a full parse is an error: with a field
        // ID, "ID = 1 2" stops at the 2, reported as character 8.
        next();
        std::unique_ptr<Node> root = parseOr(0);
        if (root && m_tok.kind != Tok::End)
            fail(tr("unerwartetes „%1“ bei Zeichen %2").arg(MessageText::excerpt(m_tok.text)).arg(m_tok.pos + 1));
        // Any error, even one raised after a tree was built, discards the tree.
        if (!m_error.isEmpty()) {
            if (error)
                *error = tr("Ungültiger Filterausdruck: %1.").arg(m_error);
            return nullptr;
        }
        return root;
    }

private:
    enum class Tok { End, Ident, Bracket, String, Number, LParen, RParen, Op, Minus, Plus, Bad };
    struct Token
    {
        Tok kind = Tok::End;
        QStringView text; // into the expression, or into owned for quoted texts
        // Holds the unescaped content of a quoted text; the text view of a String token points
        // into this member.
        QString owned;
        int pos = 0;
    };

    static QString tr(const char *s) { return QCoreApplication::translate("Filter", s); }

    // Keeps only the first message, so failures raised while unwinding do not replace the cause.
    void fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
    }

    // Skips whitespace and reads one token from m_i, keeping its start in pos for messages. After
    // an unknown character or an unclosed bracket, m_i jumps to the end, so later calls yield End.
    void next()
    {
        const qsizetype n = m_s.size();
        while (m_i < n && m_s.at(m_i).isSpace())
            ++m_i;
        m_tok = Token();
        m_tok.pos = int(m_i);
        if (m_i >= n)
            return;
        const QChar c = m_s.at(m_i);
        if (c == u'(') {
            m_tok.kind = Tok::LParen;
            m_tok.text = QStringView(m_s).mid(m_i, 1);
            ++m_i;
            return;
        }
        if (c == u')') {
            m_tok.kind = Tok::RParen;
            m_tok.text = QStringView(m_s).mid(m_i, 1);
            ++m_i;
            return;
        }
        if (c == u'-') {
            m_tok.kind = Tok::Minus;
            m_tok.text = QStringView(m_s).mid(m_i, 1);
            ++m_i;
            return;
        }
        if (c == u'+') {
            m_tok.kind = Tok::Plus;
            m_tok.text = QStringView(m_s).mid(m_i, 1);
            ++m_i;
            return;
        }
        // An = alone, or a < or > that takes one following character to form <>, <= or >=.
        if (c == u'=' || c == u'<' || c == u'>') {
            m_tok.kind = Tok::Op;
            const qsizetype start = m_i;
            ++m_i;
            if (m_i < n &&
                ((c == u'<' && (m_s.at(m_i) == u'>' || m_s.at(m_i) == u'=')) || (c == u'>' && m_s.at(m_i) == u'=')))
                ++m_i;
            m_tok.text = QStringView(m_s).mid(start, m_i - start);
            return;
        }
        // A doubled quote is unescaped, so 'O''Neil' yields O'Neil. Reaching the end without a
        // closing quote gives a Bad token.
        if (c == u'\'') {
            QString out;
            ++m_i;
            while (true) {
                if (m_i >= n) {
                    fail(tr("das schließende Hochkomma fehlt"));
                    m_tok.kind = Tok::Bad;
                    return;
                }
                const QChar d = m_s.at(m_i++);
                if (d == u'\'') {
                    if (m_i < n && m_s.at(m_i) == u'\'') { // '' stands for one quote
                        out += d;
                        ++m_i;
                        continue;
                    }
                    break;
                }
                out += d;
            }
            m_tok.kind = Tok::String;
            m_tok.owned = out;
            m_tok.text = m_tok.owned;
            return;
        }
        // A bracketed name may hold spaces or any character but ], such as [Letzter Kontakt]; the
        // view leaves out both brackets.
        if (c == u'[') {
            const qsizetype close = m_s.indexOf(u']', m_i + 1);
            if (close < 0) {
                fail(tr("die schließende eckige Klammer fehlt"));
                m_tok.kind = Tok::Bad;
                m_i = n;
                return;
            }
            m_tok.kind = Tok::Bracket;
            m_tok.text = QStringView(m_s).mid(m_i + 1, close - m_i - 1);
            m_i = close + 1;
            return;
        }
        // Digits only, with no sign, decimal point or exponent; a minus is a token of its own that
        // parseTerm joins with the number.
        if (c.isDigit()) {
            const qsizetype start = m_i;
            while (m_i < n && m_s.at(m_i).isDigit())
                ++m_i;
            m_tok.kind = Tok::Number;
            m_tok.text = QStringView(m_s).mid(start, m_i - start);
            return;
        }
        // Letters, digits and underscores form keywords (and, or, not, null, the boolean words,
        // year, month, day) or bare field names.
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_i;
            while (m_i < n && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_'))
                ++m_i;
            m_tok.kind = Tok::Ident;
            m_tok.text = QStringView(m_s).mid(start, m_i - start);
            return;
        }
        m_tok.kind = Tok::Bad;
        m_tok.text = QStringView(m_s).mid(m_i, 1);
        fail(tr("unerwartetes Zeichen „%1“ bei Zeichen %2")
                 .arg(MessageText::excerpt(QStringView(m_s).mid(m_i, 1)))
                 .arg(m_i + 1));
        m_i = n;
    }

    bool isWord(const char *w) const
    {
        // most names fail on their length; no case folding for those
        const qsizetype n = qsizetype(std::strlen(w));
        // Keywords match only on an Ident token, so a bracketed [and] stays a field name.
        return m_tok.kind == Tok::Ident && m_tok.text.size() == n &&
            m_tok.text.compare(QLatin1String(w, n), Qt::CaseInsensitive) == 0;
    }

    // Bounds nesting through parentheses and not, so deeply nested input fails with a message
    // instead of exhausting the stack.
    static constexpr int kMaxDepth = 200;

    // An or chain is read in a loop into one flat list instead of nested nodes, so long chains
    // cost no recursion. groupIntoSets then folds repeated equalities. A single item is returned
    // unwrapped.
    std::unique_ptr<Node> parseOr(int depth)
    {
        auto first = parseAnd(depth);
        if (!first || !isWord("or"))
            return first;
        auto node = std::make_unique<OrNode>();
        node->items.push_back(std::move(first));
        while (m_error.isEmpty() && isWord("or")) {
            next();
            auto item = parseAnd(depth);
            if (!item)
                return nullptr;
            node->items.push_back(std::move(item));
        }
        return groupIntoSets(std::move(node->items), true);
    }

    // The same as parseOr for and, one level tighter, so a or b and c reads as a or (b and c).
    std::unique_ptr<Node> parseAnd(int depth)
    {
        auto first = parseNot(depth);
        if (!first || !isWord("and"))
            return first;
        std::vector<std::unique_ptr<Node>> items;
        items.push_back(std::move(first));
        while (m_error.isEmpty() && isWord("and")) {
            next();
            auto item = parseNot(depth);
            if (!item)
                return nullptr;
            items.push_back(std::move(item));
        }
        return groupIntoSets(std::move(items), false);
    }

    // Each not or parenthesis adds one level; the depth check sits here because every nested path
    // passes through this function.
    std::unique_ptr<Node> parseNot(int depth)
    {
        if (depth > kMaxDepth) {
            fail(tr("der Ausdruck ist zu tief verschachtelt"));
            return nullptr;
        }
        if (isWord("not")) {
            next();
            auto inner = parseNot(depth + 1);
            if (!inner)
                return nullptr;
            auto node = std::make_unique<NotNode>();
            node->inner = std::move(inner);
            return node;
        }
        // Parentheses only group: the inner tree is returned without a node of its own.
        if (m_tok.kind == Tok::LParen) {
            next();
            auto inner = parseOr(depth + 1);
            if (!inner)
                return nullptr;
            if (m_tok.kind != Tok::RParen) {
                fail(expected(QStringLiteral(")")));
                return nullptr;
            }
            next();
            return inner;
        }
        return parseComparison(depth);
    }

    QString expected(const QString &what) const
    {
        if (m_tok.kind == Tok::End)
            return tr("„%1“ erwartet, aber der Ausdruck ist zu Ende").arg(what);
        return tr("„%1“ erwartet bei Zeichen %2").arg(what).arg(m_tok.pos + 1);
    }

    // Reads a term and then any number of "- term". A plus is read and then refused, so errors in
    // its right side are reported first. The first minus wraps the operand so far as the first
    // term of a Sub, and later terms are appended: a-b-c becomes one flat Sub meaning (a−b)−c.
    bool parseOperand(Operand *out, int depth)
    {
        if (!parseTerm(out, depth))
            return false;
        while (m_error.isEmpty() && (m_tok.kind == Tok::Minus || m_tok.kind == Tok::Plus)) {
            const bool minus = m_tok.kind == Tok::Minus;
            next();
            Operand rhs;
            if (!parseTerm(&rhs, depth))
                return false;
            if (!minus) {
                fail(tr("nur die Subtraktion ganzer Zahlen ist möglich"));
                return false;
            }
            if (out->kind != Operand::Kind::Sub) {
                if (!isIntegral(*out)) {
                    fail(tr("nur ganze Zahlen lassen sich subtrahieren"));
                    return false;
                }
                Operand first = std::move(*out);
                *out = Operand();
                out->kind = Operand::Kind::Sub;
                out->terms.push_back(std::move(first));
            }
            if (!isIntegral(rhs)) {
                fail(tr("nur ganze Zahlen lassen sich subtrahieren"));
                return false;
            }
            out->terms.push_back(std::move(rhs));
        }
        return m_error.isEmpty();
    }

    // Only integer fields, date parts, subtractions and integer literals qualify. A quoted literal
    // is converted to an integer and stored here, because terms inside a subtraction never pass
    // through convertLiteral; for example, '12' becomes 12 while 'abc' is refused.
    bool isIntegral(Operand &o) const
    {
        if (o.isIntegerExpr())
            return true;
        if (o.kind == Operand::Kind::Field)
            return m_table.fields()[size_t(o.field)].type == FieldType::Integer;
        if (o.kind == Operand::Kind::Literal && o.isQuoted) {
            bool ok = false;
            o.literal = Value::text(o.quoted).convertedTo(FieldType::Integer, &ok);
            return ok;
        }
        return o.kind == Operand::Kind::Literal && o.literal.kind() == Value::Kind::Integer;
    }

    // Looks the name up in the table, reports an unknown name, and consumes the name token only on
    // success.
    bool fieldOperand(QStringView name, Operand *out)
    {
        const int f = m_table.fieldIndex(name);
        if (f < 0) {
            fail(tr("Feld „%1“ nicht gefunden").arg(MessageText::excerpt(name)));
            return false;
        }
        out->kind = Operand::Kind::Field;
        out->field = f;
        next();
        return true;
    }

    bool parseTerm(Operand *out, int depth)
    {
        if (depth > kMaxDepth) {
            fail(tr("der Ausdruck ist zu tief verschachtelt"));
            return false;
        }
        switch (m_tok.kind) {
        // A minus is allowed here only directly before a number and becomes part of the literal,
        // so -5 is a literal while a - 5 is a subtraction.
        case Tok::Minus: {
            next();
            if (m_tok.kind != Tok::Number) {
                fail(expected(tr("Zahl")));
                return false;
            }
            return numberOperand(QStringLiteral("-") + m_tok.text.toString(), out);
        }
        case Tok::Number:
            return numberOperand(m_tok.text.toString(), out);
        case Tok::String:
            out->kind = Operand::Kind::Literal;
            out->isQuoted = true;
            out->quoted = m_tok.owned;
            out->literal = Value::text(m_tok.owned);
            next();
            return true;
        case Tok::Bracket:
            return fieldOperand(m_tok.text, out);
        case Tok::Ident: {
            if (isWord("null")) {
                out->kind = Operand::Kind::Null;
                next();
                return true;
            }
            if (isWord("wahr") || isWord("true") || isWord("falsch") || isWord("false")) {
                out->kind = Operand::Kind::Literal;
                out->literal = Value::boolean(isWord("wahr") || isWord("true"));
                next();
                return true;
            }
            // With a following parenthesis the word takes one date field, bare or bracketed.
            // Without it, the word is read as a field name, and because its token is already
            // consumed that path does not advance again.
            if (isWord("year") || isWord("month") || isWord("day")) {
                const Operand::Kind k = isWord("year") ? Operand::Kind::Year
                    : isWord("month")                  ? Operand::Kind::Month
                                                       : Operand::Kind::Day;
                const QString fn = m_tok.text.toString();
                next();
                if (m_tok.kind == Tok::LParen) {
                    next();
                    Operand arg;
                    if (m_tok.kind != Tok::Ident && m_tok.kind != Tok::Bracket) {
                        fail(expected(tr("Feldname")));
                        return false;
                    }
                    if (!fieldOperand(m_tok.text, &arg))
                        return false;
                    if (m_table.fields()[size_t(arg.field)].type != FieldType::Date) {
                        fail(tr("%1() verlangt ein Datumsfeld, „%2“ ist keines")
                                 .arg(fn, m_table.fields()[size_t(arg.field)].name));
                        return false;
                    }
                    if (m_tok.kind != Tok::RParen) {
                        fail(expected(QStringLiteral(")")));
                        return false;
                    }
                    next();
                    out->kind = k;
                    out->field = arg.field;
                    return true;
                }
                // not a call: a field of that name
                const int f = m_table.fieldIndex(fn);
                if (f < 0) {
                    fail(tr("Feld „%1“ nicht gefunden").arg(MessageText::excerpt(fn)));
                    return false;
                }
                out->kind = Operand::Kind::Field;
                out->field = f;
                return true;
            }
            return fieldOperand(m_tok.text, out);
        }
        case Tok::End:
            fail(tr("unerwartetes Ende des Ausdrucks"));
            return false;
        default:
            fail(tr("unerwartetes „%1“ bei Zeichen %2").arg(MessageText::excerpt(m_tok.text)).arg(m_tok.pos + 1));
            return false;
        }
    }

    // Values beyond the int range fail toInt and are reported as too large, for example
    // 3000000000. Because the minus is joined to the text first, -2147483648 still fits.
    bool numberOperand(const QString &text, Operand *out)
    {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok) {
            fail(tr("die Zahl %1 ist zu groß").arg(MessageText::excerpt(text)));
            return false;
        }
        out->kind = Operand::Kind::Literal;
        out->isNumber = true;
        out->literal = Value::integer(v);
        next();
        return true;
    }

    // Type of the side a literal is converted to, or false when neither side has one.
    bool sideType(const Operand &o, FieldType *type) const
    {
        // Literals and null give no type, so when both sides are literals neither is converted and
        // they compare as written.
        if (o.kind == Operand::Kind::Field) {
            *type = m_table.fields()[size_t(o.field)].type;
            return true;
        }
        if (o.isIntegerExpr()) {
            *type = FieldType::Integer;
            return true;
        }
        return false;
    }

    // Rewrites a literal in place to the type of the other side; anything but a literal passes
    // unchanged.
    bool convertLiteral(Operand &lit, FieldType type, const QString &fieldName)
    {
        if (lit.kind != Operand::Kind::Literal)
            return true;
        if (lit.isQuoted) {
            if (type == FieldType::String) {
                lit.literal = Value::text(lit.quoted);
                return true;
            }
            // An empty quoted text against a non-text field stands for null, so [Datum] = ''
            // becomes a null test.
            if (lit.quoted.isEmpty()) {
                lit.kind = Operand::Kind::Null;
                return true;
            }
            bool ok = false;
            Value v = Value::text(lit.quoted).convertedTo(type, &ok);
            // Currency text that the general conversion refuses gets a second try through
            // Money::fromPacketText on the trimmed text.
            if (!ok && type == FieldType::Currency) {
                qint64 m = 0;
                ok = Money::fromPacketText(lit.quoted.trimmed(), &m);
                v = Value::money(m);
            }
            if (!ok) {
                if (type == FieldType::Date)
                    fail(tr("„%1“ ist kein gültiges Datum (Feld „%2“)")
                             .arg(MessageText::excerpt(lit.quoted), fieldName));
                else if (type == FieldType::Boolean)
                    fail(
                        tr("„%1“ ist kein Wahrheitswert (Feld „%2“)").arg(MessageText::excerpt(lit.quoted), fieldName));
                else
                    fail(tr("„%1“ ist keine Zahl (Feld „%2“)").arg(MessageText::excerpt(lit.quoted), fieldName));
                return false;
            }
            lit.literal = v;
            return true;
        }
        // unquoted integer or boolean word
        bool ok = true;
        const Value v = lit.literal.convertedTo(type, &ok);
        // An unquoted number or boolean word against a date field is always refused, even when the
        // conversion itself succeeded, so dates must be quoted.
        if (!ok || (type == FieldType::Date)) {
            fail(
                tr("der Wert %1 passt nicht zum Feld „%2“").arg(MessageText::excerpt(lit.literal.toText()), fieldName));
            return false;
        }
        lit.literal = v;
        return true;
    }

    // A comparison takes exactly one operator between two operands; in 1 < ID < 5, the second < is
    // left over and run reports it.
    std::unique_ptr<Node> parseComparison(int depth)
    {
        Operand lhs;
        if (!parseOperand(&lhs, depth))
            return nullptr;
        if (m_tok.kind != Tok::Op) {
            fail(m_tok.kind == Tok::End ? tr("Vergleichsoperator erwartet, aber der Ausdruck ist zu Ende")
                                        : tr("Vergleichsoperator erwartet bei Zeichen %1").arg(m_tok.pos + 1));
            return nullptr;
        }
        const QStringView opText = m_tok.text;
        // next() only produces these six spellings for an Op token, so the last branch is >=.
        const Op op = opText == u"=" ? Op::Eq
            : opText == u"<>"        ? Op::Ne
            : opText == u"<"         ? Op::Lt
            : opText == u"<="        ? Op::Le
            : opText == u">"         ? Op::Gt
                                     : Op::Ge;
        next();
        Operand rhs;
        if (!parseOperand(&rhs, depth))
            return nullptr;

        // a trailing '*' of a quoted text compared with a text field is a prefix match
        bool prefix = false;
        // Runs before conversion, so the star is gone by the time the text is used. It is applied
        // both ways round, so 'Mül*' = [Name] works too, and only quoted literals against text
        // fields qualify.
        auto markPrefix = [&](Operand &field, Operand &lit) {
            if (field.kind == Operand::Kind::Field && lit.kind == Operand::Kind::Literal && lit.isQuoted &&
                m_table.fields()[size_t(field.field)].type == FieldType::String && lit.quoted.endsWith(u'*')) {
                prefix = true;
                lit.quoted.chop(1);
            }
        };
        markPrefix(lhs, rhs);
        markPrefix(rhs, lhs);

        FieldType type;
        // Each literal is converted to the type of the side facing it. Field against field
        // converts nothing and is compared at run time in GenericNode.
        if (sideType(lhs, &type)) {
            const QString name =
                lhs.kind == Operand::Kind::Field ? m_table.fields()[size_t(lhs.field)].name : QString();
            if (!convertLiteral(rhs, type, name))
                return nullptr;
        }
        if (sideType(rhs, &type)) {
            const QString name =
                rhs.kind == Operand::Kind::Field ? m_table.fields()[size_t(rhs.field)].name : QString();
            if (!convertLiteral(lhs, type, name))
                return nullptr;
        }

        // Null on either side, including an empty quoted text converted above, builds a NullNode.
        // null = null always holds and null <> null never does.
        if (lhs.kind == Operand::Kind::Null || rhs.kind == Operand::Kind::Null) {
            if (op != Op::Eq && op != Op::Ne) {
                fail(tr("NULL lässt sich nur mit = und <> vergleichen"));
                return nullptr;
            }
            auto node = std::make_unique<NullNode>();
            node->wantNull = op == Op::Eq;
            if (lhs.kind == Operand::Kind::Null && rhs.kind == Operand::Kind::Null) {
                node->operand.kind = Operand::Kind::Null;
            } else {
                node->operand = std::move(lhs.kind == Operand::Kind::Null ? rhs : lhs);
            }
            return node;
        }

        // field <op> literal, either way round
        Operand *field = nullptr, *lit = nullptr;
        Op effective = op;
        if (lhs.kind == Operand::Kind::Field && rhs.kind == Operand::Kind::Literal) {
            field = &lhs;
            lit = &rhs;
        } else if (rhs.kind == Operand::Kind::Field && lhs.kind == Operand::Kind::Literal) {
            field = &rhs;
            lit = &lhs;
            switch (op) { // mirror: 5 < ID is ID > 5
            case Op::Lt:
                effective = Op::Gt;
                break;
            case Op::Le:
                effective = Op::Ge;
                break;
            case Op::Gt:
                effective = Op::Lt;
                break;
            case Op::Ge:
                effective = Op::Le;
                break;
            default:
                break;
            }
        }
        if (field) {
            auto node = std::make_unique<FieldLiteralNode>();
            node->field = field->field;
            node->text = m_table.fields()[size_t(field->field)].type == FieldType::String;
            node->op = effective;
            node->prefix = prefix;
            node->ci = m_ci;
            // For a prefix, the literal is the quoted text without its star rather than the
            // converted value.
            node->literal = prefix ? Value::text(lit->quoted) : lit->literal;
            if (prefix && lit->quoted.isEmpty()) {
                // 'X*' with nothing before the star matches every non-empty value
                node->literal = Value::text(QString());
            }
            const FieldDef &def = m_table.fields()[size_t(field->field)];
            const Value::Kind kind = node->literal.kind();
            // Set only when the literal already has the stored kind of a non-computed field that
            // is not text, for example an Integer field against 5.
            node->plainNumber = !node->text && !prefix && !def.computed && kind != Value::Kind::Null &&
                kind != Value::Kind::Text && kind == kindForFieldType(def.type);
            return node;
        }
        // Everything else, such as two fields, date parts or subtractions, keeps its operand
        // order, so the operator stays unmirrored.
        auto node = std::make_unique<GenericNode>();
        node->a = std::move(lhs);
        node->b = std::move(rhs);
        node->op = op;
        node->ci = m_ci;
        return node;
    }

    // Candidates are field = literal items under or, or field <> literal items under and, on a
    // non-computed field with a non-null literal; they are grouped by field. Four or more on one
    // field become a SetNode: ID<>1 and ID<>3 and ID<>5 and ID<>7 becomes ID not in {1,3,5,7}.
    // Fewer stay as they are, and sets go after the other items.
    std::unique_ptr<Node> groupIntoSets(std::vector<std::unique_ptr<Node>> items, bool isOr)
    {
        const Op wanted = isOr ? Op::Eq : Op::Ne;
        std::vector<std::unique_ptr<Node>> rest;
        std::unordered_map<int, std::unique_ptr<SetNode>> sets;
        std::unordered_map<int, std::vector<std::unique_ptr<Node>>> pending;
        for (auto &item : items) {
            auto *cmp = dynamic_cast<FieldLiteralNode *>(item.get());
            if (cmp && cmp->op == wanted && !cmp->prefix && !m_table.fields()[size_t(cmp->field)].computed &&
                !cmp->literal.isNull()) {
                pending[cmp->field].push_back(std::move(item));
            } else {
                rest.push_back(std::move(item));
            }
        }
        for (auto &entry : pending) {
            if (entry.second.size() < 4) {
                for (auto &n : entry.second)
                    rest.push_back(std::move(n));
                continue;
            }
            auto set = std::make_unique<SetNode>();
            set->field = entry.first;
            set->member = isOr;
            set->ci = m_ci;
            for (auto &n : entry.second) {
                const Value &lit = static_cast<FieldLiteralNode *>(n.get())->literal;
                // Each literal goes into the set for its kind; texts are folded when case is
                // ignored, matching the look-up in SetNode::eval.
                if (lit.kind() == Value::Kind::Text)
                    set->texts.insert(m_ci ? lit.rawText().toCaseFolded() : lit.rawText());
                else
                    set->numbers.insert(lit.rawNumber());
            }
            rest.push_back(std::move(set));
        }
        // A single remaining item, such as a whole chain merged into one set, is returned without
        // a wrapping node.
        if (rest.size() == 1)
            return std::move(rest.front());
        if (isOr) {
            auto node = std::make_unique<OrNode>();
            node->items = std::move(rest);
            return node;
        }
        auto node = std::make_unique<AndNode>();
        node->items = std::move(rest);
        return node;
    }

    // Refers to the caller's text, and token views point into it, so the parser lives only within
    // parse.
    const QString &m_s;
    const Table &m_table;
    bool m_ci;
    qsizetype m_i = 0;
    Token m_tok;
    QString m_error;
};

} // namespace

FilterExpr::~FilterExpr() = default;

// Returns null on any parse error, with the message in error when one is given; an expression
// returned here always holds a root.
std::unique_ptr<FilterExpr> FilterExpr::parse(const QString &text, const Table &table, bool caseInsensitive,
                                              QString *error)
{
    Parser parser(text, table, caseInsensitive);
    std::unique_ptr<Node> root = parser.run(error);
    if (!root)
        return nullptr;
    std::unique_ptr<FilterExpr> expr(new FilterExpr);
    expr->m_root = std::move(root);
    return expr;
}

// The tree is not changed by evaluation, so one expression can be run for each slot in turn.
bool FilterExpr::matches(const Table &table, int slot) const
{
    return m_root->eval(table, slot);
}
