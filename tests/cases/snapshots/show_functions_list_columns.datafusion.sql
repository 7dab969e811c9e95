
            SELECT
                "NAME",
                "CATEGORY",
                "DISPLAY_ORDER",
                "ALIASES",
                "PARAMETERS"
                
            FROM
            (
                VALUES
                (
                    CAST('ENTITY' AS VARCHAR),
                    CAST(make_array(CAST('Core' AS VARCHAR), CAST('Semantics' AS VARCHAR)) AS ARRAY<VARCHAR>),
                    CAST(make_array(CAST('0' AS BIGINT), CAST('1' AS BIGINT)) AS ARRAY<BIGINT>),
                    CAST(NULL AS ARRAY<VARCHAR>),
                    CAST(make_array() AS ARRAY<VARCHAR>)
                    
                )
                
            ) AS t (
                "NAME",
                "CATEGORY",
                "DISPLAY_ORDER",
                "ALIASES",
                "PARAMETERS"
                
            )
