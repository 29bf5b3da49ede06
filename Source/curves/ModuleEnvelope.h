#pragma once

#include "curves/CurveModel.h"
#include "curves/CurveTableHandover.h"

/** A module's envelope table and the template it stands for. The template formula is rendered only
    when the module's template choice moves away from that template, so a drawn curve handed over for
    the template in force stays in force. Starts as template 0. */
class ModuleEnvelope
{
public:
    explicit ModuleEnvelope (CurveKind curveKind) : kind (curveKind) { renderCurveTemplate (kind, templateInForce, entries); }

    /** Takes a table handed over from the message thread, and its template when it names one. */
    void apply (const CurveTableHandover::Published& published) noexcept
    {
        entries = published.table;
        if (published.templateIndex != CurveTableHandover::noTemplate)
            templateInForce = published.templateIndex;
    }

    /** Once per block, with the template choice in force: renders that template's formula when it is
        not the template the table stands for. */
    void choose (int templateIndex) noexcept
    {
        if (templateIndex == templateInForce)
            return;
        renderCurveTemplate (kind, templateIndex, entries);
        templateInForce = templateIndex;
    }

    const CurveTable& table() const noexcept { return entries; }
    int templateIndex() const noexcept { return templateInForce; }

private:
    CurveKind kind;
    CurveTable entries {};
    int templateInForce = 0;
};
