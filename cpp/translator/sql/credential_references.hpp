// The credentials of source connections never stand in generated SQL: where
// the SQL would write one as a literal (the configuration of a connection it
// selects, the address of an HTTP call), it writes a reference that the
// executing engine resolves when the query runs, which the host sets from
// the registry:
//   DuckDB      getvariable('NAME')   the host runs SET VARIABLE NAME = '...'
//   BigQuery    @NAME                 a STRING query parameter NAME
//   DataFusion  $NAME                 the parameter value NAME
// Trino has no such reference: SQL for Trino that would carry a credential
// is refused with "CREDENTIAL-REFERENCE-NOT-AVAILABLE".
#pragma once

#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// A reference written in place of a credential, and whose it is.
struct CredentialReference {
    std::string reference;
    std::string feature_name;
    std::string parameter;
    std::string field;  // the field of a ROW of headers; empty for the parameter
    Value to_dict() const;
};

// The name of the reference to a credential: the feature, parameter and
// field in letters, digits and underscores, with a hash of them that keeps
// names of different credentials apart.
std::string credential_reference_name(const std::string& feature_name, const std::string& parameter,
                                      const std::string& field);

// `sql` with each text literal that is a credential of a feature of
// `features` written as its reference; `written` receives the references
// used, once each, in the order the SQL first uses them.
std::string write_credential_references(const std::string& sql, const LocalFeatures& features, LanguageEnum language,
                                        std::vector<CredentialReference>& written);

}  // namespace velmora
