// Linked into an edition whose store keeps every category: Delete in the categories view
// says so instead of asking.
namespace finance {

bool bEditionKeepsCategories = true;

}  // namespace finance
