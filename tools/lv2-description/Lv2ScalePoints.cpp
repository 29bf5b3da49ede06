/*
 * Finds each lv2:Parameter statement of a Turtle description, reads its lv2:minimum and
 * lv2:maximum, and checks its rdf:value scale points against both normalised spacing and spacing
 * in the parameter's units. Statements already in units are left alone; the others are rebuilt by
 * copying the text between values and putting recomputed numbers in their place. The output is
 * assembled in order from spans of the input, with copied marking how far the input has been
 * taken. The first statement that fails a check ends the run with an error and no text.
 */
#include "Lv2ScalePoints.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

namespace
{
/** A number as JUCE prints it: as many digits as needed, "2" rather than "2.0". */
std::string numberText (double value)
{
    char text[32];
    // %.9g drops trailing zeros: 2.0 prints as "2" and 1/6 as "0.166666667".
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

// The tolerance is relative to b but never below 1e-5 absolute; 0.166667 against 1/6 differs by
// 3.3e-7 and passes.
bool near (double a, double b) { return std::abs (a - b) <= 1.0e-5 * std::max (1.0, std::abs (b)); }

/** One statement of the description: a subject and its properties, up to the closing " .". */
struct Statement
{
    size_t begin = 0;
    size_t end = 0; // one past the closing " ."
};

/** The statements that describe an lv2:Parameter, in the order they appear. */
std::vector<Statement> parameterStatements (const std::string& ttl)
{
    std::vector<Statement> statements;
    // Only a subject at the start of the text or of a line, followed on the next line by "a
    // lv2:Parameter ;", starts a statement; group 2 leaves out the newline.
    static const std::regex subject (R"((^|\n)(plug:\S+)\n\s*a lv2:Parameter ;)");
    for (std::sregex_iterator it (ttl.begin(), ttl.end(), subject), end; it != end; ++it)
    {
        const auto begin = (size_t) (it->position (2));
        const auto close = ttl.find (" .\n", begin);
        // The end keeps " ." but not the newline; if no closing is found, the statement runs to
        // the end of the text.
        statements.push_back ({ begin, close == std::string::npos ? ttl.size() : close + 2 });
    }
    return statements;
}

bool readBound (const std::string& statement, const char* name, double& value)
{
    const std::regex bound (std::string ("lv2:") + name + R"(\s+(\S+?)\s*;)");
    std::smatch match;
    if (! std::regex_search (statement, match, bound))
        return false;
    const std::string text = match[1].str();
    char* rest = nullptr;
    value = std::strtod (text.c_str(), &rest);
    // The whole token must parse as a number; anything left after the digits makes the bound
    // unreadable.
    return rest != text.c_str() && *rest == '\0';
}
} // namespace

Lv2Rewrite scalePointsInOwnUnits (const std::string& ttl)
{
    static const std::regex pointValue (R"(rdf:value\s+(\S+)\s*;)");

    Lv2Rewrite result;
    std::string text;
    size_t copied = 0;
    for (const auto& statement : parameterStatements (ttl))
    {
        const std::string body = ttl.substr (statement.begin, statement.end - statement.begin);
        std::vector<std::smatch> points;
        for (std::sregex_iterator it (body.begin(), body.end(), pointValue), end; it != end; ++it)
            points.push_back (*it);
        if (points.empty())
            continue;

        const std::string name = body.substr (0, body.find ('\n'));
        double minimum = 0.0, maximum = 0.0;
        // Requiring at least two points keeps last above zero for the divisions below.
        if (points.size() < 2 || ! readBound (body, "minimum", minimum) || ! readBound (body, "maximum", maximum))
        {
            result.error = name + ": scale points without a range, or a single scale point";
            return result;
        }

        const auto last = (double) (points.size() - 1);
        bool normalised = true, ownUnits = true;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const double written = std::strtod (points[i][1].str().c_str(), nullptr);
            // Take three points with minimum 0 and maximum 2: normalised values are 0, 0.5 and 1,
            // while own units are 0, 1 and 2. A range of 0 to 1 matches both and counts as own
            // units.
            normalised = normalised && near (written, (double) i / last);
            ownUnits = ownUnits && near (written, minimum + (double) i * (maximum - minimum) / last);
        }
        if (! normalised && ! ownUnits)
        {
            result.error = name + ": scale points are neither normalised nor in the parameter's units";
            return result;
        }
        if (ownUnits)
            continue;

        text.append (ttl, copied, statement.begin - copied);
        size_t bodyCopied = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Match positions are offsets into body, because the matches were run over it.
            const auto valueStart = (size_t) points[i].position (1);
            text.append (body, bodyCopied, valueStart - bodyCopied);
            text += numberText (minimum + (double) i * (maximum - minimum) / last);
            bodyCopied = valueStart + (size_t) points[i].length (1);
        }
        text.append (body, bodyCopied, std::string::npos);
        copied = statement.end;
        ++result.rewritten;
    }
    // The tail after the last rewritten statement; when nothing was rewritten, text becomes the
    // whole input.
    text.append (ttl, copied, std::string::npos);

    result.ok = true;
    result.text = std::move (text);
    return result;
}
