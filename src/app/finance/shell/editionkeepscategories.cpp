// Linked into an edition whose store keeps every category: Delete in the categories view
// says so instead of asking.
bool bEditionKeepsCategories = true;
