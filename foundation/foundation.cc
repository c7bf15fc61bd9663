// Anchors the foundation library while its parts join it one by one.
namespace tebin {
int foundation_library_anchor = 0;
}
