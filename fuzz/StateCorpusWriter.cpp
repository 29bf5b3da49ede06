// Writes the seed corpus of the state fuzzer: the default state, the state of every factory preset,
// and hand-made variants for each way a saved state can be damaged or come from elsewhere.
// Usage: VeskStateCorpusWriter <folder>
#include "PluginProcessor.h"
#include "state/VeskStateKeys.h"

#include <iostream>

namespace
{
// Parses the text as XML and packs it in the binary form that setStateInformation reads. If the
// text does not parse, the block stays empty, so a hand-written seed with a typo would be written
// as an empty file without any error.
juce::MemoryBlock wrap (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    if (auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// Makes a fresh processor, lets `change` alter it, and keeps what getStateInformation writes. A
// seed made this way holds exactly what the processor itself saves.
juce::MemoryBlock savedState (const std::function<void (VeskAudioProcessor&)>& change)
{
    VeskAudioProcessor processor;
    change (processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** The default state's XML with `from` replaced by `to`. */
juce::MemoryBlock editedDefault (const juce::String& from, const juce::String& to)
{
    const auto block = savedState ([] (VeskAudioProcessor&) {});
    // Reads the saved block back as XML so that the edit can work on its text form.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    // replace changes every place where `from` occurs, not only the first.
    return wrap (xml->toString().replace (from, to));
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the output folder: anything else prints the usage and exits with 2.
    if (argc != 2)
    {
        std::cerr << "usage: VeskStateCorpusWriter <folder>\n";
        return 2;
    }
    // Building a processor needs JUCE's message manager, and this object keeps it alive until main
    // returns.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    // A relative argument is taken from the working directory; JUCE's getChildFile uses an
    // absolute path as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    std::vector<std::pair<juce::String, juce::MemoryBlock>> seeds;
    seeds.emplace_back ("default", savedState ([] (VeskAudioProcessor&) {}));
    // One seed for each preset index from 0 to 7, eight in all.
    for (int preset = 0; preset < 8; ++preset)
        seeds.emplace_back ("preset-" + juce::String (preset), savedState ([preset] (VeskAudioProcessor& p) { p.applyFactoryPreset (preset); }));
    seeds.emplace_back ("drawn-curves", savedState ([] (VeskAudioProcessor& p) {
                            // 0.1234567 has more than the four decimals a saved state keeps, so
                            // this seed starts with a value that saving rounds.
                            p.curves().replace (CurveKind::swell, { { 0.0f, 0.0f }, { 0.1234567f, 0.5f }, { 1.0f, 1.0f } });
                            p.curves().replace (CurveKind::shape, { { 0.0f, 0.5f }, { 0.5f, 0.0f }, { 1.0f, 0.5f } });
                        }));

    // Shared by the seeds below whose XML is not the processor's usual layout.
    const juce::String params = "<PARAM id=\"threshold\" value=\"-30.0\"/><PARAM id=\"latencyMode\" value=\"0\"/>";
    seeds.emplace_back ("bare-parameters", wrap ("<Parameters>" + params + "</Parameters>"));
    seeds.emplace_back ("no-curves", wrap ("<VeskState><Parameters>" + params + "</Parameters></VeskState>"));
    seeds.emplace_back ("curves-only", wrap ("<VeskState><CustomCurves rsPoints=\"0,0;1,1\" vsPoints=\"0,0.5;1,0.5\"/></VeskState>"));
    seeds.emplace_back ("malformed-points",
                        wrap ("<VeskState><CustomCurves rsPoints=\"0,0;;1,1;\" vsPoints=\"0.2,0.3,0.4;1,1; 0.5 , 0.25;x,y;1e40,-1e40;nan,inf\"/></VeskState>"));
    seeds.emplace_back ("non-finite-points",
                        wrap ("<VeskState><Parameters><PARAM id=\"vsLoHz\" value=\"100\"/></Parameters>"
                              "<CustomCurves rsPoints=\"0,0;1,nan\" vsPoints=\"0,0.5;0.5,inf;1e39,1;1,0.5\"/></VeskState>"));
    seeds.emplace_back ("missing-point-attributes", wrap ("<VeskState><Parameters/><CustomCurves/></VeskState>"));
    seeds.emplace_back ("unknown-root", wrap ("<SomethingElse><Parameters>" + params + "</Parameters></SomethingElse>"));
    seeds.emplace_back ("unknown-and-extreme-parameters",
                        wrap ("<VeskState><Parameters><PARAM id=\"nonsense\" value=\"1\"/><PARAM id=\"rsLength\" value=\"1e30\"/>"
                              "<PARAM id=\"vsPreset\" value=\"-7\"/><PARAM id=\"outputGain\" value=\"nan\"/><PARAM id=\"knee\"/></Parameters></VeskState>"));
    // The inserted text goes before the root's closing tag, after the existing children, so the
    // root gets a second CustomCurves and a second Parameters.
    seeds.emplace_back ("duplicate-children", editedDefault ("</VeskState>", "<CustomCurves rsPoints=\"1,1\"/><Parameters/></VeskState>"));

    // The three byte-level variants all start from the default seed, so each one damages a state
    // that was valid.
    auto truncated = seeds.front().second;
    truncated.setSize (truncated.getSize() / 2);
    seeds.emplace_back ("truncated", truncated);
    auto wrongMagic = seeds.front().second;
    // Changes the first byte of the binary header, which is not XML text.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    seeds.emplace_back ("wrong-magic", wrongMagic);
    auto overlongLength = seeds.front().second;
    static_cast<juce::uint8*> (overlongLength.getData())[7] = 0x7f; // claims far more text than there is
    seeds.emplace_back ("overlong-length", overlongLength);

    // If any file cannot be written, main exits with 1, before the summary is printed.
    for (const auto& [name, block] : seeds)
        if (! folder.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
            return 1;
    std::cout << "wrote " << seeds.size() << " seeds to " << folder.getFullPathName() << "\n";
    return 0;
}
