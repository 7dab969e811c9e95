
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
                    CAST([CAST('Core' AS VARCHAR), CAST('Semantics' AS VARCHAR)] AS VARCHAR[]),
                    CAST([CAST('0' AS BIGINT), CAST('1' AS BIGINT)] AS BIGINT[]),
                    CAST(NULL AS VARCHAR[]),
                    CAST([] AS VARCHAR[])
                    
                )
                
            ) AS t (
                "NAME",
                "CATEGORY",
                "DISPLAY_ORDER",
                "ALIASES",
                "PARAMETERS"
                
            )
