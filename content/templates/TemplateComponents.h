#pragma once
// The object-tree component types of the template placeholders: "TemplateLoader",
// "TemplateBatchLoader" and "TemplateSaver", each reading its fields by name from its
// record. Scenes and layouts that hold them need this registration before they load.
namespace BX::Template {

void RegisterComponentTypes();

}  // namespace BX::Template
