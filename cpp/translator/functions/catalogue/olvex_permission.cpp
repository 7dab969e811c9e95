// The entities of the role-based access model. Calls are typed by their one
// signature and never written as SQL: nothing in the engine computes or
// enforces them. A group has the type of its members, so it stands wherever
// a member is expected.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {


// Builds one entity entry, so that the settings common to the whole model stand in one place: the
// category, the absence of a template, the static inference and the tag that skips documentation.
// The same parameters are described three times, in positions, in signature and in parameters, and
// the three have to agree in number and order. For PROJECT, "name" and "description" match the two
// VARCHARs left of the arrow and the two documented parameters. A parameter added to one must be
// added to the others.
Declaration permission_entry(const std::string& name, std::initializer_list<std::string> positions,
                             const char* signature, int display_order, const char* description,
                             std::vector<DocParamPtr> parameters, DocReturnPtr result, std::string notes) {
    // With no template to render, the signature is all that gives a call its result type, which is
    // why the inference is static. The documentation values are moved, so the arguments are spent
    // after this statement.
    return Fn(name)
        .category(FunctionCategoryEnum::PERMISSION)
        .sql(no_template)
        .positions(positions)
        .inference(InferenceModeEnum::STATIC)
        .signatures(signature)
        .doc(FunctionDoc::create({
            .description = description,
            .display_order = display_order,
            .tags = {Tag::SKIP_DOC_GENERATION},
            .signatures = {doc_signature(std::move(parameters), std::move(result))},
            .notes = std::move(notes),
        }));
}

}  // namespace

// The types chain the entries together: USER, PRIVILEGE and NAMESPACE are the results that
// PERMISSION takes as its first three arguments. Changing a result type here therefore also
// changes which calls fit there.
void declare_olvex_permission(CatalogueModule& m) {
    m.add("project_function", [] {
        // No other signature in this module takes a PROJECT, so the entity stands by itself and
        // links to namespaces only in its description.
        return permission_entry(
            "PROJECT", {"name", "description"}, "VARCHAR, VARCHAR -> PROJECT", 100,
            "Creates a project entity for role-based access control.",
            {param("name", "VARCHAR", "Project name identifier"),
             param("description", "VARCHAR", "Human-readable project description")},
            returns("PROJECT", "Project object for permission system"),
            bullets({"Defines a project entity", "Projects are the top-level organisational units",
                     "Projects group namespaces and resources", "Part of the permission hierarchy",
                     "Required for defining permissions and roles"}));
    });
    m.add("user_function", [] {
        // The three arguments are all VARCHAR, so the signature cannot tell a position from a
        // location; only their order does. Reordering the positions would silently change the
        // meaning of existing calls that pass them by place.
        return permission_entry(
            "USER", {"email", "position", "location"}, "VARCHAR, VARCHAR, VARCHAR -> USER", 200,
            "Creates a user entity for role-based access control.",
            {param("email", "VARCHAR", "User email address"),
             param("position", "VARCHAR", "User job position or title"),
             param("location", "VARCHAR", "User location or department")},
            returns("USER", "User object for permission system"),
            bullets({"Defines a user entity", "Users receive permissions and roles",
                     "The email address is the unique identifier",
                     "Position and location give organisational context",
                     "Used in PERMISSION and USER_GROUP definitions"}));
    });
    m.add("user_group_function", [] {
        // Returns USER and not a type of its own. A group can thus be an element of another
        // group's users, as in a group "all" that holds the group "team" and one single user, and
        // it fits the first argument of PERMISSION. ARRAYUSER in the signature is the array type
        // that the documentation writes as ARRAY<USER>.
        return permission_entry(
            "USER_GROUP", {"name", "users"}, "VARCHAR, ARRAYUSER -> USER", 300,
            "Creates a user group entity for role-based access control.",
            {param("name", "VARCHAR", "Group name identifier"),
             param("users", "ARRAY<USER>", "Array of USER objects in this group")},
            returns("USER", "User group for collective permissions"),
            bullets({"Manages several users together", "Simplifies permissions for teams",
                     "A group's permissions apply to all its members", "Groups can be nested",
                     "Common for department or team access"}));
    });
    m.add("namespace_function", [] {
        // The hierarchical name is one VARCHAR: 'features.analytics' arrives whole, and nothing
        // here splits it at the dot or links it to its parent.
        return permission_entry(
            "NAMESPACE", {"namespace"}, "VARCHAR -> NAMESPACE", 400,
            "Creates a namespace entity for scoping permissions.",
            {param("namespace", "VARCHAR", "Namespace identifier (e.g., 'features.analytics')")},
            returns("NAMESPACE", "Namespace object for scoping permissions"),
            bullets({"Defines a namespace entity that organises resources", "Namespaces scope permissions",
                     "Names are hierarchical (parent.child)", "Controls access to features and datasets",
                     "Part of the permission triple (user, privilege, namespace)"}));
    });
    m.add("namespace_group_function", [] {
        // Follows the pattern of USER_GROUP: the result is NAMESPACE, so a group can hold other
        // groups and can scope a PERMISSION just as a single namespace does.
        return permission_entry(
            "NAMESPACE_GROUP", {"name", "namespaces"}, "VARCHAR, ARRAYNAMESPACE -> NAMESPACE", 500,
            "Creates a namespace group entity for managing multiple namespaces.",
            {param("name", "VARCHAR", "Group name identifier"),
             param("namespaces", "ARRAY<NAMESPACE>", "Array of NAMESPACE objects in this group")},
            returns("NAMESPACE", "Namespace group for collective resource scoping"),
            bullets({"Manages several namespaces together", "Simplifies rules across related resources",
                     "A group's permissions apply to all its member namespaces",
                     "Useful for related features or datasets"}));
    });
    m.add("privilege_function", [] {
        // The name is free text to the signature; the privileges listed in the notes are examples,
        // not a fixed set.
        return permission_entry(
            "PRIVILEGE", {"name", "description"}, "VARCHAR, VARCHAR -> PRIVILEGE", 600,
            "Creates a privilege entity defining access rights.",
            {param("name", "VARCHAR", "Privilege name (e.g., 'read', 'write', 'admin')"),
             param("description", "VARCHAR", "Human-readable privilege description")},
            returns("PRIVILEGE", "Privilege object defining access rights"),
            bullets({"Defines a specific access right", "Common privileges: read, write, delete, admin",
                     "Assigned through ROLE or PERMISSION", "Gives fine-grained access control",
                     "Part of the permission triple (user, privilege, namespace)"}));
    });
    m.add("role_function", [] {
        // Being typed as PRIVILEGE, a role goes wherever one privilege would: in the second
        // argument of PERMISSION, or among the privileges of a wider role, so that an editor role
        // can include a viewer role. A separate ROLE type would need a second signature for
        // PERMISSION.
        return permission_entry(
            "ROLE", {"name", "description", "privileges"}, "VARCHAR, VARCHAR, ARRAYPRIVILEGE -> PRIVILEGE", 700,
            "Creates a role entity bundling multiple privileges.",
            {param("name", "VARCHAR", "Role name (e.g., 'data_analyst', 'admin')"),
             param("description", "VARCHAR", "Human-readable role description"),
             param("privileges", "ARRAY<PRIVILEGE>", "Array of PRIVILEGE objects granted by this role")},
            returns("PRIVILEGE", "Role bundling multiple privileges"),
            bullets({"Bundles several privileges", "Simplifies assigning common sets of privileges",
                     "Users inherit all privileges of their roles", "Reduces permission management effort",
                     "Common roles: viewer, editor, admin, owner"}));
    });
    m.add("permission_function", [] {
        // Ends the chain: it takes the results of the other entries, and no signature in this
        // module takes a PERMISSION. One signature covers eight combinations, since a user or a
        // group, a privilege or a role, and a namespace or a namespace group share a type in
        // pairs.
        return permission_entry(
            "PERMISSION", {"user", "privilege", "namespace", "allowdeny"},
            "USER, PRIVILEGE, NAMESPACE, VARCHAR -> PERMISSION", 800,
            "Creates a permission rule for role-based access control.",
            {param("user", "USER", "USER or USER_GROUP to grant/deny permission"),
             param("privilege", "PRIVILEGE", "PRIVILEGE or ROLE defining access rights"),
             param("namespace", "NAMESPACE", "NAMESPACE or NAMESPACE_GROUP scoping the permission"),
             param("allowdeny", "VARCHAR", "Either 'allow' or 'deny' to grant or revoke access")},
            returns("PERMISSION", "Complete permission rule"),
            bullets({"Combines a user, a privilege and a namespace into one rule", "'allow' grants access",
                     "'deny' revokes access", "Deny rules typically override allow rules",
                     "The foundation of access control", "Evaluated at query time"}));
    });
}

}  // namespace velmora::catalogue
