#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ziv
{
// The editor's resize grip in the kit's style: three short diagonal strokes in the corner. A drag
// resizes the component it belongs to within its constrainer (the framework's corner, drawn as
// the kit draws).
class ResizeHandle : public juce::ResizableCornerComponent
{
public:
    ResizeHandle (juce::Component& resized, juce::ComponentBoundsConstrainer*);

    // The grip's side in design units: it sits in the corner, clear of any text a layout keeps
    // this far from the edges.
    static constexpr float designSize = 14.0f;

    void paint (juce::Graphics&) override;
};
} // namespace ziv
